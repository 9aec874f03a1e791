# Where ezdxf puts the TEXT entities of model space of the DXF file named on the command line:
# for each, the left end of its baseline, placed from its alignment point by ezdxf's own text
# layout with its monospaced font (every character a cell as wide as the text is high, the
# descender a third of the height below the baseline), as the program's notes are drawn.
#
# Output: "text X Y" per TEXT in file order, or "missing" when ezdxf is not installed.
import math
import sys

try:
    import ezdxf
    from ezdxf.tools.fonts import MonospaceFont
    from ezdxf.tools.text import TextLine, unified_alignment
except ImportError:
    print('missing')
    sys.exit(0)

doc = ezdxf.readfile(sys.argv[1])
for text in doc.modelspace().query('TEXT'):
    align, point, _ = text.get_placement()
    halign, valign = unified_alignment(text)
    line = TextLine(text.dxf.text, MonospaceFont(text.dxf.height))
    start = line.baseline_vertices(point, halign, valign, math.radians(text.dxf.rotation))[0]
    print('text %.12g %.12g' % (start.x, start.y))
