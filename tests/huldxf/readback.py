"""Reads a DXF file back with ezdxf's strict reader.

usage: readback.py FILE [OX OY OZ]

Prints "entities N", then for each 3DFACE "face [LAYER] x1 y1 z1 ... z4",
then "volume V": the signed volume the faces enclose, each face split into
the triangles (1, 2, 3) and (1, 3, 4), with (OX, OY, OZ) taken off every
corner first. Prints "refused: <why>" and ends with status 1 when the
reader refuses the file.
"""
import sys

import ezdxf


def det(a, b, c):
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0]))


def main():
    path = sys.argv[1]
    origin = [float(v) for v in sys.argv[2:5]] if len(sys.argv) >= 5 else [0.0, 0.0, 0.0]
    try:
        doc = ezdxf.readfile(path)
    except (IOError, ezdxf.DXFError) as e:
        print("refused:", e)
        return 1
    entities = list(doc.modelspace())
    print("entities", len(entities))
    volume = 0.0
    for e in entities:
        if e.dxftype() != "3DFACE":
            print("other", e.dxftype())
            continue
        corners = [e.dxf.get("vtx%d" % k) for k in range(4)]
        print("face [%s] %s" % (e.dxf.layer, " ".join(repr(v) for p in corners for v in p)))
        q = [[p[i] - origin[i] for i in range(3)] for p in corners]
        volume += det(q[0], q[1], q[2]) + det(q[0], q[2], q[3])
    print("volume", repr(volume / 6.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
