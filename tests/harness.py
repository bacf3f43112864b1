# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The one harness of the Python tests: unittest, with a run of a command that is reported when a
case fails, and one line for each case.

A test script defines unittest test cases on harness.TestCase, one test method or a table of cases
as subtests, and ends with harness.main():

    import sys

    sys.dont_write_bytecode = True  # run from the source tree: no bytecode cache written there
    import harness  # noqa: E402

    TOOL = sys.argv[1]  # the script reads its own arguments; main() reads none


    class Refusals(harness.TestCase):
        def test_refusals(self):
            for name, argument, error in [("missing", "a.tar.gz", "...\\n")]:
                with self.subTest(name):
                    done = harness.run([TOOL, argument], text=True)
                    self.assertRan(done, status=1, stdout="", stderr=error)


    if __name__ == "__main__":
        harness.main()

run(command, check=False, **options) is subprocess.run(command, **options) with standard output
and error captured (str where text=True is given, bytes otherwise) and its arguments made str;
where check, a status other than 0 fails the case, reported as below. record(command, status,
stdout, stderr, cwd=None, env=None) reports a command run otherwise (by subprocess.Popen, say) as
run() would. Both return a subprocess.CompletedProcess.

TestCase.assertRan(done, status=0, stdout=None, stderr=None) fails the case where done's exit
status (a number, or the name of the signal that ended it, such as "SIGKILL") or the standard
output or error given (None: not compared) differ, naming each difference. Any other check of
unittest's (self.fail, self.assertEqual, ...) and self.skipTest work as they do anywhere.

A failing case prints "FAIL <case>: <what differs> (<file>:<line>)", the line that failed (and
the test's line that called the helper it is in), then the command it ran last, or the one
assertRan was given: its arguments, its folder, the environment variables it was given where they
differ from the harness's (or all of them, where it was given an environment of its own), its exit
status and its standard error (the last 100 lines). An error that is no such failure shows its
traceback too. Each case that passes prints "ok <case>", and the run ends with "N passed, N
failed, N skipped". Where every case was skipped, the output begins "skipped: <why>", which the
tests' SKIP_REGULAR_EXPRESSION reads; a skip among cases that ran prints "SKIP <case>: <why>" at
the end instead. The exit status is 0 where no case failed and at least one ran or was skipped,
else 1.
"""

import contextlib
import os
import shlex
import signal
import subprocess
import sys
import traceback
import unittest

# The lines shown of a failing case's command's standard error: the last, enough for a build's.
SHOWN_LINES = 100


class _Commands:
    """The command a case ran last, and the one it last gave assertRan: what a failure shows."""

    last = None
    checked = None

    @classmethod
    def reset(cls):
        cls.last = cls.checked = None


class CommandFailed(Exception):
    """A command run with check=True ended with a status other than 0."""


def record(command, status, stdout, stderr, cwd=None, env=None):
    """A command that ran, as run() returns it; the case's failure shows it."""
    done = subprocess.CompletedProcess([str(part) for part in command], status, stdout, stderr)
    done.cwd, done.env = cwd, env
    _Commands.last = done
    return done


def run(command, check=False, **options):
    """subprocess.run(command) with its outputs captured, recorded for the case's report; where
    check, a status other than 0 fails the case."""
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    ran = subprocess.run([str(part) for part in command], check=False, **options)
    done = record(
        ran.args, ran.returncode, ran.stdout, ran.stderr, options.get("cwd"), options.get("env")
    )
    if check and done.returncode != 0:
        raise CommandFailed(f"{shlex.join(done.args[:1])} exited with {status_of(done)}")
    return done


def status_of(done):
    """A status as a shell user reads it: a number, or the signal that ended the command."""
    if done.returncode < 0:
        return signal.Signals(-done.returncode).name
    return str(done.returncode)


def _text(data):
    if isinstance(data, bytes):
        return data.decode("utf-8", errors="backslashreplace")
    return data or ""


def describe(done):
    """The report of a command: what ran, where and with what environment, its status, its
    standard error."""
    lines = [f"  command: {shlex.join(done.args)}"]
    if done.cwd:
        lines.append(f"  in: {done.cwd}")
    if done.env is not None:
        # An environment of its own is shown whole; one that adds to this one, what it adds.
        whole = not set(os.environ) <= set(done.env)
        changed = sorted(
            f"{name}={value}"
            for name, value in done.env.items()
            if whole or os.environ.get(name) != value
        )
        if whole:
            lines.append(f"  environment: only {shlex.join(changed)}")
        elif changed:
            lines.append(f"  with: {shlex.join(changed)}")
    lines.append(f"  status: {status_of(done)}")
    error = _text(done.stderr).splitlines()
    if done.stderr is None:
        lines.append("  standard error: not captured")
    elif not error:
        lines.append("  standard error: empty")
    else:
        lines.append("  standard error:")
        if len(error) > SHOWN_LINES:
            lines.append(f"    ... ({len(error) - SHOWN_LINES} lines before)")
        lines.extend(f"    {line}" for line in error[-SHOWN_LINES:])
    return "\n".join(lines)


class TestCase(unittest.TestCase):
    """unittest.TestCase, whose cases and subtests each report their own commands."""

    def setUp(self):
        _Commands.reset()

    @contextlib.contextmanager
    def subTest(self, *message, **parameters):
        _Commands.reset()
        with super().subTest(*message, **parameters):
            yield

    def assertRan(self, done, status=0, stdout=None, stderr=None):
        """Fails where done's status, or the standard output or error given, is not as said."""
        _Commands.checked = done
        differences = []
        if status_of(done) != str(status):
            differences.append(f"exit status {status_of(done)}, not {status}")
        for name, got, wanted in (
            ("standard output", done.stdout, stdout),
            ("standard error", done.stderr, stderr),
        ):
            if wanted is not None and got != wanted:
                differences.append(f"{name} {got!r}, not {wanted!r}")
        if differences:
            self.fail("; ".join(differences))


def _name(test):
    """A case's name: its subtest's message and parameters, else its test method's."""
    if not isinstance(test, unittest.case._SubTest):
        return getattr(test, "_testMethodName", str(test))
    parts = [] if test._message is unittest.case._subtest_msg_sentinel else [str(test._message)]
    parts += [f"{key}={value}" for key, value in test.params.items()]
    return " ".join(parts) or test.test_case._testMethodName


class _Result(unittest.TestResult):
    """Prints each case's outcome as it ends, and counts them."""

    def __init__(self):
        super().__init__()
        self.passed, self.failed, self.skips = 0, 0, []
        self.with_subtests = set()

    def _print(self, text):
        print(text, flush=True)

    def _failed(self, test, error):
        self.failed += 1
        kind, value, trace = error
        where = ""
        if issubclass(kind, (AssertionError, CommandFailed)):
            # Where in the test it failed, without unittest's own frames.
            frames = [
                frame
                for frame in traceback.extract_tb(trace)
                if os.path.basename(frame.filename) != "harness.py"
                and "unittest" not in frame.filename
            ]
            # The line that failed and, where it is in a helper of the test, the line calling that.
            lines = [f"{os.path.basename(frame.filename)}:{frame.lineno}" for frame in frames[-2:]]
            if lines:
                where = f" ({', called at '.join(reversed(lines))})"
            self._print(f"FAIL {_name(test)}: {value}{where}")
        else:
            self._print(f"FAIL {_name(test)}: {kind.__name__}: {value}")
            self._print("".join(traceback.format_exception(kind, value, trace)).rstrip())
        shown = _Commands.checked or _Commands.last
        if shown is not None:
            self._print(describe(shown))

    def addSuccess(self, test):
        super().addSuccess(test)
        if test.id() not in self.with_subtests:
            self.passed += 1
            self._print(f"ok   {_name(test)}")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._failed(test, err)

    def addError(self, test, err):
        super().addError(test, err)
        self._failed(test, err)

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        if isinstance(test, unittest.case._SubTest):
            self.with_subtests.add(test.test_case.id())
        self.skips.append((_name(test), reason))

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self.with_subtests.add(test.id())
        if err is None:
            self.passed += 1
            self._print(f"ok   {_name(subtest)}")
        else:
            self._failed(subtest, err)


def main(names=None):
    """Runs the test cases of the script that calls it (those names gives, such as a TestCase's
    class name, where given) and exits with the status above."""
    # A name that is no UTF-8 (os.fsdecode's escapes) is shown escaped, not as an error.
    sys.stdout.reconfigure(errors="backslashreplace")
    loader, module = unittest.defaultTestLoader, sys.modules["__main__"]
    if names:
        tests = loader.loadTestsFromNames(names, module)
    else:
        tests = loader.loadTestsFromModule(module)
    result = _Result()
    tests.run(result)
    if result.skips and not result.passed and not result.failed:
        for _, reason in result.skips:
            print(f"skipped: {reason}")
    else:
        for name, reason in result.skips:
            print(f"SKIP {name}: {reason}")
    print(f"{result.passed} passed, {result.failed} failed, {len(result.skips)} skipped")
    ran = result.passed + result.failed + len(result.skips)
    if not ran:
        print("no case ran")
    sys.exit(0 if ran and not result.failed else 1)
