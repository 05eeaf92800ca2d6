#!/usr/bin/env python3
"""Writes resources/area.plist from areas.txt (run from anywhere; no arguments).

The property list's shape is what the province pickers read: a root dictionary keyed "0", "1",
... (one entry per province, in the order of areas.txt), each value a dictionary with the
province's name as its only key, whose value is the city dictionary keyed "0", "1", ..., each
city a dictionary with the city's name as its only key and the list of its districts as value.
"""

import pathlib
import sys
from xml.sax.saxutils import escape

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "areas.txt"
TARGET = HERE.parent.parent / "resources" / "area.plist"


def read_areas(text):
    provinces = []
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            name = line[1:-1].strip()
            if not name:
                sys.exit(f"areas.txt:{number}: a province without a name")
            if any(name == existing for existing, _ in provinces):
                sys.exit(f"areas.txt:{number}: {name} twice")
            provinces.append((name, []))
            continue
        if not provinces:
            sys.exit(f"areas.txt:{number}: a city before the first province")
        city, sep, rest = line.partition(":")
        city = city.strip()
        districts = rest.split()
        if not sep or not city or not districts:
            sys.exit(f"areas.txt:{number}: expected 'city: district ...'")
        cities = provinces[-1][1]
        if any(city == existing for existing, _ in cities):
            sys.exit(f"areas.txt:{number}: {city} twice in {provinces[-1][0]}")
        if len(set(districts)) != len(districts):
            sys.exit(f"areas.txt:{number}: a district twice in {city}")
        cities.append((city, districts))
    for name, cities in provinces:
        if not cities:
            sys.exit(f"areas.txt: {name} has no city")
    return provinces


def write_plist(provinces):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', '<dict>']
    for p, (province, cities) in enumerate(provinces):
        out.append(f"\t<key>{p}</key>")
        out.append("\t<dict>")
        out.append(f"\t\t<key>{escape(province)}</key>")
        out.append("\t\t<dict>")
        for c, (city, districts) in enumerate(cities):
            out.append(f"\t\t\t<key>{c}</key>")
            out.append("\t\t\t<dict>")
            out.append(f"\t\t\t\t<key>{escape(city)}</key>")
            out.append("\t\t\t\t<array>")
            out.extend(f"\t\t\t\t\t<string>{escape(d)}</string>" for d in districts)
            out.append("\t\t\t\t</array>")
            out.append("\t\t\t</dict>")
        out.append("\t\t</dict>")
        out.append("\t</dict>")
    out.append("</dict>")
    out.append("</plist>")
    return "\n".join(out) + "\n"


def main():
    provinces = read_areas(SOURCE.read_text(encoding="utf-8"))
    TARGET.write_text(write_plist(provinces), encoding="utf-8")
    cities = sum(len(c) for _, c in provinces)
    districts = sum(len(d) for _, c in provinces for _, d in c)
    print(f"{TARGET}: {len(provinces)} provinces, {cities} cities, {districts} districts")


if __name__ == "__main__":
    main()
