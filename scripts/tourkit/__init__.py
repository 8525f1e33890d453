"""What the screen tour (scripts/tour) is made of."""
