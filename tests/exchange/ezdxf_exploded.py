# The outside reference for the import roads: ezdxf reads each DXF file named on the command
# line and explodes what it draws into world-coordinate lines and conic arcs, projected on XY.
# Polylines and dimensions are taken apart by ezdxf's own virtual_entities(); a block
# reference's entities are copies transformed by ezdxf with the reference's matrix44(), those
# of nested references by the product of the matrices along the chain. (ezdxf's own explode
# transforms a nested INSERT entity instead, and version 0.18 gives a nested reference turned
# inside an unevenly scaled one the wrong scales, so the chain is composed here.) Every
# entity's own coordinate system is mapped to world by ezdxf's OCS.
#
# Output, per file:
#   file PATH
#   line X1 Y1 X2 Y2 TAG
#   conic CX CY UX UY VX VY T0 T1 TAG     the points C + U cos t + V sin t, t from T0 to T1
# TAG is "r" for what a drawing must hold (model space: lines, circles, arcs, polyline
# segments, solid edges; the active paper space instead when model space holds nothing, as a
# drawing saved with paper space on may), "o" for what it may hold (other paper spaces, 3D
# faces, native ellipses, leaders; the roads differ there and the comparison is not about
# them), "g" for what the copies of a grid of block references (MINSERT, as ezdxf's
# multi_insert places them) past its first draw where the first would be "r" (the roads that
# place the grid must hold them, the others may). With the argument "--texts" each TEXT (but
# ALIGNED, FIT and MIDDLE ones) also gives
#   text X Y ANGLE HEIGHT TAG             the left end of its baseline, its direction (radians)
# as ezdxf lays it out in its monospaced font, whose every character takes a square cell of
# the text's height (as a note of the program does). An argument
# "--optional=H1,H2" makes what the entities of model space with those handles draw "o" in the
# file that follows it.
import math
import sys

try:
    import ezdxf
    from ezdxf.entities import Ellipse
    from ezdxf.enums import TextEntityAlignment
    from ezdxf.lldxf.const import DXFTypeError
    from ezdxf.math import Matrix44, Vec3
    from ezdxf.math.transformtools import NonUniformScalingError
    from ezdxf.tools.fonts import MonospaceFont
    from ezdxf.tools.text import TextLine
except ImportError:
    print('missing')
    sys.exit(0)

MAX_DEPTH = 32
TEXTS = False


def out(*words):
    print(' '.join('%.12g' % w if isinstance(w, float) else str(w) for w in words))


def line(a, b, tag):
    out('line', float(a[0]), float(a[1]), float(b[0]), float(b[1]), tag)


def conic(c, u, v, t0, t1, tag):
    while t1 <= t0:
        t1 += 2 * math.pi
    out('conic', float(c[0]), float(c[1]), float(u[0]), float(u[1]), float(v[0]), float(v[1]),
        float(t0), float(t1), tag)


def leaf(e, tag):
    t = e.dxftype()
    if t == 'LINE':
        line(e.dxf.start, e.dxf.end, tag)
    elif t in ('CIRCLE', 'ARC'):
        ocs = e.ocs()
        r = e.dxf.radius
        c = ocs.to_wcs(e.dxf.center)
        u = ocs.to_wcs(Vec3(r, 0, 0))
        v = ocs.to_wcs(Vec3(0, r, 0))
        if t == 'CIRCLE':
            conic(c, u, v, 0.0, 2 * math.pi, tag)
        else:
            conic(c, u, v, math.radians(e.dxf.start_angle), math.radians(e.dxf.end_angle), tag)
    elif t == 'ELLIPSE':
        # A native ellipse is read by neither road; one made of a stretched circle or arc is.
        origin = e.origin_of_copy
        if not e.is_virtual or (origin is not None and origin.dxftype() == 'ELLIPSE'):
            tag = 'o'
        m = Vec3(e.dxf.major_axis)
        z = Vec3(e.dxf.extrusion).normalize()
        v = z.cross(m).normalize(m.magnitude * e.dxf.ratio)
        conic(e.dxf.center, m, v, e.dxf.start_param, e.dxf.end_param, tag)
    elif t in ('SOLID', 'TRACE'):
        # ezdxf gives the corners along the outline (the third and fourth exchanged), a
        # triangle's three. Neither road reads a TRACE.
        p = e.wcs_vertices()
        for i in range(len(p)):
            a, b = p[i], p[(i + 1) % len(p)]
            if not a.isclose(b, abs_tol=1e-9):
                line(a, b, tag if t == 'SOLID' else 'o')
    elif t in ('IMAGE', 'WIPEOUT'):
        # The imported-drawing model draws an image's frame.
        o, u, v = Vec3(e.dxf.insert), Vec3(e.dxf.u_pixel), Vec3(e.dxf.v_pixel)
        size = e.dxf.image_size
        p = [o, o + u * size[0], o + u * size[0] + v * size[1], o + v * size[1]]
        for i in range(4):
            line(p[i], p[(i + 1) % 4], 'o')
    elif t == '3DFACE':
        p = e.wcs_vertices()
        for i in range(len(p)):
            line(p[i], p[(i + 1) % len(p)], 'o')
    elif t == 'TEXT' and TEXTS:
        text(e, tag)


def text(e, tag):
    align, p1, _ = e.get_placement()
    halign, valign = e.dxf.get('halign', 0), e.dxf.get('valign', 0)
    if align in (TextEntityAlignment.ALIGNED, TextEntityAlignment.FIT) or halign > 2:
        return
    rotation = math.radians(e.dxf.rotation)
    layout = TextLine(e.dxf.text, MonospaceFont(e.dxf.height, e.dxf.width))
    ocs = e.ocs()
    start = ocs.to_wcs(layout.baseline_vertices(p1, halign, valign, rotation)[0])
    along = ocs.to_wcs(Vec3.from_angle(rotation))
    out('text', float(start.x), float(start.y), math.atan2(along.y, along.x),
        float(e.dxf.height), tag)


def transformed(e, m):
    """Copies of a block's entity placed by the matrix m, as ezdxf transforms them."""
    try:
        copy = e.copy()
    except DXFTypeError:
        return list(e.virtual_entities()) if hasattr(e, 'virtual_entities') else []
    try:
        copy.transform(m)
        return [copy]
    except NonUniformScalingError:
        t = e.dxftype()
        if t in ('ARC', 'CIRCLE'):
            return [Ellipse.from_arc(e).transform(m)] if e.dxf.radius > 1e-12 else []
        if t in ('LWPOLYLINE', 'POLYLINE'):
            return [v for part in e.virtual_entities() for v in transformed(part, m)]
        return []
    except NotImplementedError:
        return []


def reference(insert, outer, tag, depth):
    """A block reference, and every copy of its grid when it is a MINSERT."""
    if insert.mcount <= 1:
        place(insert, outer, tag, depth)
        return
    for k, copy in enumerate(insert.multi_insert()):
        place(copy, outer, 'g' if k > 0 and tag == 'r' else tag, depth)


def place(insert, outer, tag, depth):
    block = insert.block()
    if block is None or depth > MAX_DEPTH:
        return
    m = insert.matrix44() if outer is None else Matrix44.chain(insert.matrix44(), outer)
    for e in block:
        t = e.dxftype()
        if t == 'ATTDEF':
            continue
        if t == 'INSERT':
            reference(e, m, tag, depth + 1)
        elif t == 'DIMENSION':
            for part in e.virtual_entities():
                explode_one(part, tag, depth + 1, m)
        else:
            for part in transformed(e, m):
                explode_one(part, tag, depth + 1, None)


def explode_one(e, tag, depth, m):
    """An entity of model space (m None) or of a block placed by m."""
    t = e.dxftype()
    if depth > MAX_DEPTH:
        return
    if t == 'INSERT':
        reference(e, m, tag, depth + 1)
    elif m is not None:
        for part in transformed(e, m):
            explode_one(part, tag, depth, None)
    elif t == 'DIMENSION':
        for part in e.virtual_entities():
            explode_one(part, tag, depth + 1, None)
    elif t in ('LWPOLYLINE', 'POLYLINE'):
        for part in e.virtual_entities():
            explode_one(part, tag, depth + 1, None)
    elif t == 'LEADER':
        for part in e.virtual_entities():
            explode_one(part, 'o', depth + 1, None)
    else:
        leaf(e, tag)


optional = set()
for arg in sys.argv[1:]:
    if arg == '--texts':
        TEXTS = True
        continue
    if arg.startswith('--optional='):
        optional = set(h.upper() for h in arg[len('--optional='):].split(','))
        continue
    path = arg
    print('file', path)
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        explode_one(e, 'o' if e.dxf.handle.upper() in optional else 'r', 0, None)
    optional = set()
    active = doc.layouts.active_layout()
    paper_required = len(doc.modelspace()) == 0
    for layout in doc.layouts:
        if not layout.is_modelspace:
            tag = 'r' if paper_required and layout.name == active.name else 'o'
            for e in layout:
                explode_one(e, tag, 0, None)
