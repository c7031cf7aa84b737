"""Writes content.json back in the layout editors write it in: small objects and lists on one line,
long ones opened up, the lines of a long text one per line."""

import json

WIDTH = 118


def dumps(value):
    return _dump(value, 0) + "\n"


def _one_line(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def _dump(value, indent):
    flat = _one_line(value)
    if indent + len(flat) <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + _dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    line = []
    # short scalar fields share a line, as the editors write ids and codes
    for key, v in value.items():
        text = json.dumps(key, ensure_ascii=False) + ": "
        if not isinstance(v, (dict, list)) and len(_one_line(v)) < 40:
            part = text + _one_line(v)
            if line and indent + 2 + len(", ".join(line + [part])) > WIDTH:
                items.append(pad + ", ".join(line))
                line = []
            line.append(part)
            continue
        if line:
            items.append(pad + ", ".join(line))
            line = []
        items.append(pad + text + _dump(v, indent + 2))
    if line:
        items.append(pad + ", ".join(line))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
