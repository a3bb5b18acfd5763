"""Every ```python block of README.md runs, in its own namespace, in the order of the file."""
import re

import pytest

from conftest import SOURCE_DIR

BLOCKS = re.findall(r"^```python\n(.*?)^```", (SOURCE_DIR / "README.md").read_text(encoding="utf-8"), re.M | re.S)


def test_the_readme_has_a_python_example():
    assert BLOCKS


@pytest.mark.parametrize("number", range(1, len(BLOCKS) + 1))
def test_readme_python_example(number, capsys):
    exec(compile(BLOCKS[number - 1], f"README.md python example {number}", "exec"), {"__name__": "__readme__"})


def pip_options(line):
    """The options of a `pip install` command line, without the values of --target."""
    words = line.split()
    options = [w for w in words[words.index("install") + 1:] if w.startswith("--")]
    return sorted(options)


def test_the_readmes_install_into_a_directory_is_the_command_ci_runs():
    ci = (SOURCE_DIR / ".ci" / "steps" / "python.sh").read_text(encoding="utf-8")
    ci_line = next(line for line in ci.splitlines() if "pip install" in line)
    readme = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    target = [line for line in readme.splitlines() if "pip install" in line and "--target" in line]
    assert target, "the README shows no install into a directory"
    for line in target:
        assert pip_options(line) == pip_options(ci_line), line
    # Every pip install of the README leaves the dependencies to Debian.
    for line in readme.splitlines():
        if "pip install" in line:
            assert "--no-deps" in line and "--no-build-isolation" in line, line
