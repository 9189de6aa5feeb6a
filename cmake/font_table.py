"""Makes the game's font from Inter's files: a C++ table of advance widths that the engine
measures text with, and the same glyphs subset to WOFF2 for the site, so both measure alike.

  font_table.py REGULAR.otf BOLD.otf OUT.cpp [FONT_DIR]
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Basic Latin, Latin-1, Latin Extended-A, and the punctuation and signs the game writes.
RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F)]
EXTRA = [0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2190, 0x2192, 0x20AC, 0x20BA, 0x2212,
         0x00D7, 0x2605]
CODEPOINTS = sorted({c for lo, hi in RANGES for c in range(lo, hi + 1)} | set(EXTRA))
WEIGHTS = [("regular", 400), ("bold", 700)]


def advances(path):
    font = TTFont(path)
    cmap = font.getBestCmap()
    metrics = font["hmtx"].metrics
    em = font["head"].unitsPerEm
    fallback = metrics[cmap[ord("?")]][0]
    table = [(cp, metrics[cmap[cp]][0] if cp in cmap else None) for cp in CODEPOINTS]
    missing = [cp for cp, a in table if a is None]
    return em, fallback, [(cp, a) for cp, a in table if a is not None], missing


def write_table(out_path, fonts):
    lines = [
        "// Made by cmake/font_table.py from Inter's font files; do not edit.",
        '#include "platform/font_metrics.h"',
        "",
        "namespace casesim::font {",
        "namespace {",
    ]
    for name, (em, fallback, table, _) in fonts.items():
        lines.append(f"constexpr Advance k{name.capitalize()}[] = {{")
        lines.extend(f"    {{0x{cp:04X}, {a}}}," for cp, a in table)
        lines.append("};")
    lines.append("}  // namespace")
    lines.append("")
    for name, (em, fallback, table, _) in fonts.items():
        lines.append(
            f"const Face& {name}() {{\n  static const Face face{{{em}, {fallback}, k{name.capitalize()}, "
            f"sizeof(k{name.capitalize()}) / sizeof(Advance)}};\n  return face;\n}}")
    lines.append("}  // namespace casesim::font")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# WOFF2 (Brotli inside, python3-brotli) with the layout features that browsers apply unasked: the
# page asks for no other, and the fonts come in at two thirds of WOFF with every feature.
def write_webfont(path, out_path):
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = TTFont(path)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODEPOINTS)
    subsetter.subset(font)
    font.flavor = "woff2"
    font.save(out_path)


def main():
    regular, bold, out_cpp = sys.argv[1:4]
    font_dir = sys.argv[4] if len(sys.argv) > 4 else None
    fonts = {"regular": advances(regular), "bold": advances(bold)}
    for name, (_, _, _, missing) in fonts.items():
        # U+0149, a deprecated letter, is the only one of Latin Extended-A that Inter leaves out.
        if any(0x41 <= cp <= 0x17F and cp != 0x149 for cp in missing):
            sys.exit(f"font_table.py: the {name} face lacks Latin letters: {missing}")
    write_table(out_cpp, fonts)
    if font_dir:
        for (name, weight), path in zip(WEIGHTS, (regular, bold)):
            write_webfont(path, f"{font_dir}/inter-{weight}.woff2")


if __name__ == "__main__":
    main()
