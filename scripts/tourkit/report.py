"""A tour's checks: one PASS, FAIL or SKIP line each, and the summary at the end."""

from __future__ import annotations


class Fatal(Exception):
    """A check the rest of the tour cannot go on without has failed."""


class Report:
    def __init__(self, name: str):
        self.name = name
        self.passes, self.skips = 0, 0
        self.failed: list[str] = []
        self.shots: list[str] = []
        self.muted: list[str] | None = None  # lines held back instead of printed

    def _line(self, text: str) -> None:
        if self.muted is not None:
            self.muted.append(text)
        else:
            print(text, flush=True)

    def note(self, text: str) -> None:
        self._line(f"{self.name}: {text}")

    def ok(self, what: str) -> None:
        self._line(f"PASS {what}")
        self.passes += 1

    def fail(self, what: str) -> None:
        self._line(f"FAIL {what}")
        self.failed.append(what)

    def skip(self, what: str, why: str) -> None:
        self._line(f"SKIP {what}: {why}")
        self.skips += 1

    def check(self, what: str, expected, actual) -> bool:
        if expected == actual:
            self.ok(f"{what}: {actual}")
            return True
        self.fail(f"{what}: expected '{expected}', got '{actual}'")
        return False

    def verdict(self, good: bool, what: str, why: str = "") -> bool:
        if good:
            self.ok(what)
        else:
            self.fail(what + (f": {why}" if why else ""))
        return good

    def fatal(self, what: str):
        self.fail(what)
        raise Fatal(what)

    @property
    def good(self) -> bool:
        return not self.failed

    def summary(self) -> None:
        print("---")
        if self.shots:
            print("screenshots:")
            for s in self.shots:
                print(f"  {s}")
        if self.failed:
            print("failed checks:")
            for f in self.failed:
                print(f"  {f}")
        skipped = f", {self.skips} skipped" if self.skips else ""
        print(f"{self.name}: {self.passes} passed, {len(self.failed)} failed{skipped}", flush=True)
