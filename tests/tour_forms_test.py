#!/usr/bin/env python3
"""The tour's reader of form resources (scripts/tourkit/forms.py): what it reads from the
object/end text, and what it refuses rather than guess. Every place and size the tour
expects comes through it."""

import sys

sys.dont_write_bytecode = True

import unittest  # noqa: E402
from pathlib import Path  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))

from tourkit import forms  # noqa: E402
from tourkit.forms import Box, FormError  # noqa: E402

FORM = """object Form9: TForm9
  Left = 10
  Top = -20
  ClientWidth = 300
  ClientHeight = 200
  Caption = 'it''s'#32'ok'
  object Panel1: TPanel
    Left = 8
    Top = 16
    Width = 100
    Height = 50
    Visible = False
    object Button1: TButton
      Left = 5
      Top = 6
      Width = 40
      Height = 20
      Caption = #1044#1072
    end
  end
  object List1: TListBox
    Items.Strings = (
      'one'
      'two')
    Left = 1
    Top = 2
    Width = 3
    Height = 4
  end
end
"""


class Reads(unittest.TestCase):
    def test_values(self):
        form = forms.parse(FORM)
        cases = [
            ("the form's place", form.place, (10, -20)),
            ("the form's client size", form.client, (300, 200)),
            ("quotes doubled and a character code", form.string("Caption"), "it's ok"),
            ("a control's box, in its form's client area", form("Button1").box, Box(13, 22, 40, 20)),
            ("a caption of character codes", form("Button1").string("Caption"), "Да"),
            ("a control found by its caption", form.captioned("Да").name, "Button1"),
            ("visibility", (form("Panel1").visible, form("Button1").visible), (False, True)),
            ("a property after a list over several lines", form("List1").box, Box(1, 2, 3, 4)),
            ("the controls of a kind, in order", [c.name for c in form.of_kind("TButton")], ["Button1"]),
        ]
        for what, got, want in cases:
            with self.subTest(what):
                self.assertEqual(got, want)

    def test_program_forms(self):
        # The program's own resources read whole: every control has its box.
        root = Path(__file__).resolve().parent.parent / "src/app"
        for name in ("TFORM1", "TFORM2"):
            with self.subTest(name):
                form = forms.load(root / name)
                for control in form.walk():
                    self.assertGreater(control.box.w, 0, control.name)


class Refuses(unittest.TestCase):
    def test_errors(self):
        cases = [
            ("an end with nothing open", "end\n", "'end' with no object open"),
            ("an object never ended", "object A: TA\n  Left = 1\n", "A has no 'end'"),
            ("two forms in one resource", "object A: TA\nend\nobject B: TB\nend\n", "a second form"),
            ("a line that is no property", "object A: TA\n  Left 1\nend\n", "cannot read"),
            ("a list never closed", "object A: TA\n  Items = (\n  'a'\n", "Items is not closed"),
            ("no object at all", "\n\n", "no object"),
        ]
        for what, text, message in cases:
            with self.subTest(what), self.assertRaisesRegex(FormError, message):
                forms.parse(text)

    def test_values(self):
        form = forms.parse("object A: TA\n  Left = 1x\n  Caption = 'a' b\n  Visible = Maybe\nend\n")
        cases = [
            ("a number with more after it", lambda: form.number("Left"), "not a number"),
            ("a string with more after it", lambda: form.string("Caption"), "not a string"),
            ("a boolean that is neither", lambda: form.visible, "not a boolean"),
            ("a property the form lacks", lambda: form.number("Top"), "has no Top"),
            ("a component the form lacks", lambda: form("B"), "no component B"),
        ]
        for what, read, message in cases:
            with self.subTest(what), self.assertRaisesRegex(FormError, message):
                read()


if __name__ == "__main__":
    unittest.main()
