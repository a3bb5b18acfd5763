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
