# What ezdxf makes of the MTEXT values named on the command line: for each, "text T" with T the
# text its \U+ codes decode to, and once "attachment N", the attachment ezdxf gives an MTEXT
# that names none.
#
# Output: those lines, or "missing" when ezdxf is not installed.
import sys

try:
    from ezdxf.entities.mtext import MText
    from ezdxf.lldxf.encoding import decode_dxf_unicode
except ImportError:
    print('missing')
    sys.exit(0)

for value in sys.argv[1:]:
    print('text ' + decode_dxf_unicode(value))
print('attachment %d' % MText.DXFATTRIBS.get('attachment_point').default)
