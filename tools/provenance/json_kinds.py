# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The JSON types of an SBOM's nodes, named as the SBOM's readers name them in a fault."""

# The names JSON gives its types.
KINDS = {
    dict: "an object",
    list: "an array",
    str: "a string",
    bool: "a boolean",
    int: "a number",
    float: "a number",
    type(None): "null",
}


def typed(node, pointer, kind, fault=ValueError, where=""):
    """node, which is at pointer in the SBOM and must be of that kind; else fault is raised, its
    message starting with where."""
    if not isinstance(node, kind):
        raise fault(f"{where}{pointer} is {KINDS[type(node)]}, not {KINDS[kind]}")
    return node
