#!/usr/bin/env python3
"""Writes the entity test files of the IGES reader (arcs.igs, curves.igs,
composite.igs, surfaces.igs, guarded.igs) into the folder of this script.

Each entity is typed below as its parameter tokens; the script lays out the
fixed records: the Start and Global sections, two D records per entity (DE
pointer 2k + 1 for the k-th entity, counted from 0) and the P records, the
tokens packed into 64 columns with the DE pointer behind them."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(data, letter, seq):
    return data.ljust(72)[:72] + "%s%7d" % (letter, seq)


def entity(type_, params, form=0, matrix=0, colour=0, status="00000000", label="", reader_type=None):
    return dict(type=type_, params=params, form=form, matrix=matrix, colour=colour, status=status,
                label=label, reader_type=type_ if reader_type is None else reader_type)


def write(name, entities, native="test"):
    fields = ",,6HTAVRIX,5Hx.igs,%dH%s,4Hv1.0," % (len(native), native)
    numbers = "32,38,6,308,15,6HTAVRIX,1.0,2,2HMM,"
    last = "32768,10.0,15H20240101.120000,0.1E-9,1000.0,7HUnknown,7HUnknown,41,0;"
    # The first record holds the numbers too where they fit.
    globals_ = [fields + numbers, last] if len(fields + numbers) <= 72 else [fields, numbers, last]
    out = [rec("Hand-written entity test file", "S", 1)] + [rec(g, "G", i + 1) for i, g in enumerate(globals_)]
    prec = []
    d = []
    for k, e in enumerate(entities):
        de = 2 * k + 1
        tokens = [str(e["reader_type"])] + [str(t) for t in e["params"]]
        lines = []
        cur = ""
        for i, t in enumerate(tokens):
            t += ";" if i == len(tokens) - 1 else ","
            if len(cur) + len(t) > 64:
                lines.append(cur)
                cur = ""
            cur += t
        lines.append(cur)
        first = len(prec) + 1
        for line in lines:
            prec.append(line.ljust(64) + " %7dP%7d" % (de, len(prec) + 1))
        d.append(rec("%8d%8d%8d%8d%8d%8d%8d%8d%8s" % (e["type"], first, 0, 1, 0, 0, e["matrix"], 0,
                                                      e["status"]), "D", de))
        d.append(rec("%8d%8d%8d%8d%8d%16s%8s%8d" % (e["type"], 0, e["colour"], len(lines), e["form"], "",
                                                    e["label"], 0), "D", de + 1))
    out += d + prec
    out.append("S%07dG%07dD%07dP%07d" % (1, len(globals_), len(d), len(prec)) + " " * 40 + "T      1")
    with open(os.path.join(HERE, name), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in out))


# Arcs about the origin unless stated: ZT, X1, Y1, X2, Y2, X3, Y3.
write("arcs.igs", [
    entity(100, [0, 0, 0, 1, 0, 1, 0]),                    # 1: start = end: full circle
    entity(100, [0, 0, 0, 1, 0, 0, 1]),                    # 3: first quadrant
    entity(100, [0, 0, 0, 0, 1, 1, 0]),                    # 5: three quadrants
    entity(100, [0, 0, 0, 0, 1, 1, "-1.E-12"]),            # 7: end just below +x
    entity(100, [0, 0, 0, 1, "-1.E-12", 0, 1]),            # 9: start just below +x
    entity(100, [7, 2, 3, "2.0000005", 5, 0, 3]),          # 11: start x 5e-7 off the centre's, ZT 7
])

write("curves.igs", [
    # 1: 112 CTYPE 1, two segments over [0, 2] and [2, 5] meeting at (5, 50,
    # 500); C and D not 0.
    entity(112, [1, 0, 3, 2, 0, 2, 5,
                 1, 2, 9, 9, 10, 20, 9, 9, 100, 200, 9, 9,
                 5, 4, 9, 9, 50, 40, 9, 9, 500, 400, 9, 9,
                 0, 0, 0, 0, 0, 0]),
    # 3: 106 form 11, IP 1, ZT 4, three points.
    entity(106, [1, 3, 4, 0, 0, 1, 0, 1, 1], form=11),
    # 5: the same data with form 2 and colour 2 (red).
    entity(106, [1, 3, 4, 0, 0, 1, 0, 1, 1], form=2, colour=2),
    # 7: 106 form 31, IP 2, five points: two segments, the fifth dropped.
    entity(106, [2, 5, 0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 3], form=31, colour=3),
    # 9: 126 quadratic, 3 points, knots 0 0 0 1 1 1, V0 = V1 = 0.5.
    entity(126, [2, 2, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 2, 0, 0, 0.5, 0.5]),
    # 11: 126 the same cut to [0.25, 3] (V1 clamped to the last knot).
    entity(126, [2, 2, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 2, 0, 0, 0.25, 3]),
    # 13: 116 point; 15: 123 direction.
    entity(116, [1, 2, 3, 0]),
    entity(123, [0, 0, 2]),
    # 17: 104 ellipse x^2/4 + y^2 = 1 from (2, 0) to (0, 1) at ZT 3.
    entity(104, [1, 0, 4, 0, 0, -4, 3, 2, 0, 0, 1]),
    # 19: 106 form 12, IP 3: points with vectors (dropped).
    entity(106, [3, 2, 0, 0, 0, 9, 9, 9, 1, 2, 3, 9, 9, 9], form=12),
])

write("composite.igs", [
    # 1: three quarter arcs about the origin that meet end to end, listed
    # out of order, and an arc 9 away from all of them.
    entity(102, [4, 7, 3, 9, 5]),
    entity(100, [0, 0, 0, 1, 0, 0, 1], status="00010000"),      # 3: (1, 0) to (0, 1)
    entity(100, [0, 0, 0, 0, 1, -1, 0], status="00010000"),     # 5: (0, 1) to (-1, 0)
    entity(100, [0, 0, 0, -1, 0, 0, -1], status="00010000"),    # 7: (-1, 0) to (0, -1)
    entity(100, [0, 10, 0, 11, 0, 10, 1], status="00010000"),   # 9: far away
    # 11: a 102 of a line whose record starts with another type number and
    # a good line.
    entity(102, [2, 13, 15]),
    entity(110, [0, 0, 0, 1, 0, 0], status="00010000", reader_type=116),  # 13
    entity(110, [0, 0, 0, 0, 1, 0], status="00010000"),                   # 15
    # 17: a 102 translated by (10, 0, 0) holding an arc (1, 0) to (0, 1)
    # that its own matrix turns by +90 degrees about z.
    entity(102, [1, 19], matrix=21),
    entity(100, [0, 0, 0, 1, 0, 0, 1], matrix=23, status="00010000"),     # 19
    entity(124, [1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0]),                   # 21
    entity(124, [0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0]),                   # 23
])


def patch(x0, y0, z0):
    """48 power coefficients: x, y, z each as v^0 .. v^3 groups of u^0 .. u^3,
    numbered from x0, y0 and z0."""
    return [x0 + k for k in range(16)] + [y0 + k for k in range(16)] + [z0 + k for k in range(16)]


BILINEAR = [0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0]
write("surfaces.igs", [
    entity(108, [0, 0, 2, 5, 0, 0, 0, 0, 0]),                        # 1: z = 5
    entity(140, [0, 0, 1, 5, 1]),                                    # 3: offset 5 from 1
    entity(114, [1, 0, 1, 1, 0, 1, 0, 1] + patch(1, 101, 201)),      # 5: CTYPE 1
    # 7: CTYPE 3, 2 x 1 patches, 48 reals of 999 between the u segments,
    # text after the last patch.
    entity(114, [3, 0, 2, 1, 0, 1, 3, 0, 2] + patch(1, 101, 201) + [999] * 48 + patch(1001, 1101, 1201)
           + ["2HAB"]),
    # 9: bilinear 128 whose U0..V1 is its knot range; 11: inside it.
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0, 1, 0, 1]),
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0.25, 0.75, 0.25, 0.75]),
    entity(116, [1, 2, 3, 0], status="00010000"),                    # 13: location
    entity(123, [0, 0, 2], status="00010000"),                       # 15: axis +z
    entity(123, [1, 0, 0], status="00010000"),                       # 17: reference +x
    entity(192, [13, 15, 10]),                                       # 19: cylinder R 10
    entity(192, [13, 15, -10]),                                      # 21: negative radius
    entity(194, [13, 15, 10, 45]),                                   # 23: cone R 10, 45 degrees
    entity(198, [13, 15, 20, 5]),                                    # 25: torus R 20, r 5
    entity(190, [13, 15]),                                           # 27: plane z = 3
    entity(126, [1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1],
           status="00010000"),                                       # 29: a line as 126
    entity(120, [29, 33, 0, 3.14159265358979]),                      # 31: axis a 126
    entity(110, [5, 0, 0, 5, 0, 10], status="00010000"),             # 33: generatrix
    entity(192, [13, 15, 10, 17], form=1),                           # 35: with reference
    entity(114, [1, 0, 1, 1, 0, 0, 0, 1] + patch(1, 101, 201)),      # 37: u span of length 0
    entity(126, [1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1],
           status="00010000"),                                       # 39: (0, 0, 0) to (1, 0, 0)
    entity(126, [1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1],
           status="00010000"),                                       # 41: (0, 1, 0) to (1, 1, 1)
    entity(118, [39, 41, 0, 0]),                                     # 43: ruled between them
    entity(122, [39, 0, 0, 5]),                                      # 45: 39 swept to (0, 0, 5)
    entity(120, [49, 33, 0, 3.14159265358979]),                      # 47: half turn of 33 about z
    entity(110, [0, 0, 0, 0, 0, 1], status="00010000"),              # 49: the z axis
    entity(122, [49, 3, 0, 0]),                                      # 51: 49 swept to (3, 0, 0)
    # 53: bilinear 128 only 2e-6 wide in x (a sliver face); 55: its first
    # row collapsed into the origin (a pole).
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1,
                 0, 0, 0, "2.E-06", 0, 0, 0, 1, 0, "2.E-06", 1, 0, 0, 1, 0, 1]),
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1,
                 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1]),
    # 57: CTYPE as large as an int holds: a cubic patch.
    entity(114, [2147483647, 0, 1, 1, 0, 1, 0, 1] + patch(1, 101, 201)),
    entity(196, [13, 5]),                                            # 59: sphere r 5, no axis
    entity(196, [13, 5, 15, 17], form=1),                            # 61: axis +z, reference +x
    entity(196, [13, -5, 17, 65], form=1),                           # 63: axis +x, radius -5
    entity(123, [0, 1, 0], status="00010000"),                       # 65: reference +y
])

write("guarded.igs", [
    # Parsed, but without geometry.
    entity(102, [1, 3]),                                  # 1: its one member builds nothing
    entity(124, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]),    # 3
    entity(118, [3, 7, 0, 0]),                            # 5: first curve without geometry
    entity(110, [0, 0, 0, 1, 0, 0], status="00010000"),   # 7
    entity(120, [11, 7, 0, 6.28]),                        # 9: axis without record
    entity(110, [0, 0, 0, 0, 0, 1], reader_type=116),     # 11: fails, wrong type number
    entity(108, [0, 0, 1, 0, 0, 0, 0, 0, 0], form=1),     # 13: bounded, pointer 0
    entity(128, [16, 1, 16, 1, 0, 0, 1, 0, 0]),           # 15: degree 16: record, fails
    entity(106, [2, 1, 0, 0, 0], form=11),                # 17: polyline of one point
    # Counts and degrees that fail the entity.
    entity(102, [-1]),                                    # 19
    entity(106, [4, 1, 0, 0]),                            # 21: IP 4
    entity(106, [2, 0]),                                  # 23: N 0
    entity(112, [0, 0, 3, 1, 0, 1]),                      # 25: CTYPE 0
    entity(112, [3, 0, 3, 2000000000, 0, 1]),             # 27: N beyond the file
    entity(114, [3, 0, 0, 1, 0, 1]),                      # 29: M 0
    entity(114, [3, 0, 1, -1, 0, 1]),                     # 31: N -1
    entity(126, [16, 16, 0, 0, 1, 0]),                    # 33: degree 16
    entity(126, [0, 1]),                                  # 35: K 0: passed over
    entity(128, [-1, 1, 1, 1]),                           # 37: K1 -1
    entity(128, [100000, 100000, 1, 1, 0, 0, 1, 0, 0]),   # 39: net beyond the file
    entity(126, [2000000000, 3, 0, 0, 1, 0]),             # 41: K beyond the file
    entity(192, [45, 47, 0]),                             # 43: radius 0
    entity(116, [0, 0, 0, 0], status="00010000"),         # 45
    entity(123, [0, 0, 1], status="00010000"),            # 47
    entity(194, [45, 47, 10, 0]),                         # 49: angle 0
    entity(116, [0, 0, 0, -3]),                           # 51: negative display pointer
    entity(102, [1, 999]),                                # 53: member beyond the directory
    entity(128, [2147483646, 2147483646, 1, 1, 0, 0, 1, 0, 0]),  # 55: a net of 2^62 points
    entity(114, [3, 0, 2147483647, 2147483647, 0, 1]),    # 57: 2^62 patches
    entity(196, [45, 0]),                                 # 59: sphere of radius 0
])

# Colour definitions, subfigures, instances, notes, properties and
# associativities.
write("groups.igs", [
    entity(314, [100, 50, 0]),                                # 1
    entity(314, [120, 50, 0]),                                # 3: red above 100 %
    entity(314, [-10, 0, 0]),                                 # 5: negative red
    entity(314, [0, 100, 0]),                                 # 7: green
    entity(100, [0, 0, 0, 1, 0, 0, 1], colour=-7),            # 9: colour of the 314 at 7
    entity(100, [0, 0, 0, 1, 0, 0, 1], colour=-13),           # 11: 13 is no 314: white
    entity(110, [1, 0, 0, 2, 0, 0], status="00010000"),       # 13
    entity(308, [0, "4HBOLT", 1, 13], status="00000200"),     # 15: definition, top-level
    entity(124, [0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0]),       # 17: quarter turn about z
    entity(408, [15, 10, 0, 0, 2], matrix=17),                # 19: turned, scaled 2, moved
    entity(408, [15, 0, 0, 0, 0]),                            # 21: scale 0 read as 1
    entity(212, [1, 4, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, "4HNOTE"]),  # 23
    entity(402, [2, 9, 13], form=5),                          # 25: only the type number read
    entity(402, [2, 9, 13], form=1),                          # 27: group of two
    entity(406, [2, 5, 6], form=1),                           # 29
    entity(406, [], form=6001),                               # 31: no values
    entity(402, [1, 1, 17, 13], form=3),                      # 33: one view, one entity
    entity(402, [3, 1, 13], form=16),                         # 35: a value, then the list
    entity(402, [1, 11], form=7),                             # 37
])

write("groups-guarded.igs", [
    entity(110, [0, 0, 0, 1, 0, 0], status="00010000"),       # 1
    entity(308, [0, "1HA", 1, 0]),                            # 3: member pointer 0
    entity(402, [-1], form=1),                                # 5: count -1
    entity(402, [-1, 1, 1], form=16),                         # 7: leading value -1
    entity(406, [0], form=1),                                 # 9: count 0
    entity(408, [0, 0, 0, 0, 1]),                             # 11: definition 0
    entity(212, [-1]),                                        # 13: NS -1
    entity(402, [2000000000, 1, 1], form=3),                  # 15: views beyond the file
    entity(402, [0, 2000000000, 1], form=3),                  # 17: entities beyond the file
    entity(406, [2000000000, 1], form=2),                     # 19: values beyond the file
    entity(308, [0, "1HB", 2000000000, 1]),                   # 21: members beyond the file
    entity(408, [999, 0, 0, 0, 1]),                           # 23: beyond the directory: no geometry
    entity(308, [0, "1HC", 1, 3], status="00000200"),         # 25: its member failed: no geometry
])

write("notes.igs", [
    entity(212, [1, 4, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, "4HNOTE"]),
    entity(212, [2, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, "3HTWO", 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, "3HTRE"]),
])


def square2d(x0, x1, y0, y1):
    """106 form 11 (IP 1, z 0): a closed square in the u, v plane."""
    return entity(106, [1, 5, 0, x0, y0, x1, y0, x1, y1, x0, y1, x0, y0], form=11, status="00010000")


def square3d(points):
    """106 form 12 (IP 2): a closed polyline in model space."""
    flat = [c for p in points + points[:1] for c in p]
    return entity(106, [2, len(points) + 1] + flat, form=12, status="00010000")


SUB = "00010000"
# Trimmed and bounded surfaces over the bilinear unit patch (DE 1).
write("trim.igs", [
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0, 1, 0, 1], status=SUB),  # 1: base
    square2d(0.1, 0.3, 0.1, 0.3),                                    # 3: parameter square A
    square2d(0.6, 0.8, 0.6, 0.8),                                    # 5: parameter square B
    entity(142, [1, 1, 3, 0, 1], status=SUB),                        # 7: A on 1
    entity(142, [1, 1, 5, 0, 1], status=SUB),                        # 9: B on 1
    entity(144, [1, 0, 2, 0, 7, 9]),                                 # 11: N1 0, two inner
    entity(144, [1, 1, 1, 7, 9]),                                    # 13: outer A, inner B
    square3d([(0.2, 0.2, 0), (0.4, 0.2, 0), (0.4, 0.4, 0), (0.2, 0.4, 0)]),  # 15: model square
    entity(142, [1, 1, 0, 15, 1], status=SUB),                       # 17: model space only
    entity(144, [1, 1, 0, 17]),                                      # 19: outer given: model curves
    entity(144, [1, 0, 1, 0, 17]),                                   # 21: no outer
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0, 1, 0, 1], status=SUB),  # 23: other base
    entity(142, [1, 23, 3, 0, 1], status=SUB),                       # 25: curve on 23
    entity(144, [1, 0, 1, 0, 25]),                                   # 27: its boundary names 23
    entity(110, [0, 0, 0, 1, 0, 0], status=SUB),                     # 29
    entity(141, [0, 0, 1, 1, 29, 2, 0], status=SUB),                 # 31: SENSE 2, model space
    entity(141, [1, 0, 1, 1, 29, 2, 1, 3], status=SUB),              # 33: SENSE 2, parameter space
    entity(116, [0, 0, 5], status=SUB),                              # 35: plane location
    entity(123, [0, 0, 1], status=SUB),                              # 37: normal
    entity(123, [0, 1, 0], status=SUB),                              # 39: reference direction
    entity(190, [35, 37, 39], form=1, status=SUB),                   # 41: plane z = 5
    square3d([(0, 0, 5), (2, 0, 5), (2, 1, 5), (0, 1, 5)]),          # 43: 2 x 1 on the plane
    entity(141, [0, 0, 41, 1, 43, 1, 0], status=SUB),                # 45: TYPE 0 on 41
    entity(141, [1, 0, 41, 1, 29, 1, 1, 3], status=SUB),             # 47: TYPE 1 on 41
    entity(143, [0, 41, 2, 45, 47]),                                 # 49: planar from 45 only
    entity(143, [1, 1, 2, 33, 45]),                                  # 51: TYPE 1 on 1; 45 is on 41
    entity(144, [1, 0, 0, 0]),                                       # 53: no boundary: untrimmed
])

write("trim-guarded.igs", [
    entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0, 1, 0, 1], status=SUB),  # 1
    entity(141, [-1, 0, 1, 1, 1, 1, 0]),                             # 3: TYPE -1
    entity(141, [0, 0, 1, 0]),                                       # 5: N 0
    entity(141, [0, 0, 1, 1, 1, 0, 0]),                              # 7: SENSE 0
    entity(141, [0, 0, 1, 2000000000, 1]),                           # 9: N beyond the file
    entity(142, [1, 1, 0, 0, 1]),                                    # 11: no curve
    entity(143, [2, 1, 0]),                                          # 13: TYPE 2
    entity(144, [1, 1, 0, 0]),                                       # 15: N1 1, PTO 0
    entity(144, [1, 0, -1, 0]),                                      # 17: N2 -1
    entity(144, [1, 0, 2000000000, 0, 1]),                           # 19: N2 beyond the file
    entity(141, [1, 0, 1, 1, 1, 1, 0], status=SUB),                  # 21: empty parameter list
    entity(141, [0, 0, 1, 1, 3, 1, 0], status=SUB),                  # 23: curve without geometry
    entity(143, [1, 1, 2, 21, 23]),                                  # 25: neither boundary counts
    entity(144, [27, 0, 1, 0, 7]),                                   # 27: its own surface
])


def brep(native):
    return [
        entity(128, [1, 1, 1, 1, 0, 0, 1, 0, 0] + BILINEAR + [0, 1, 0, 1], status=SUB),  # 1: base
        entity(110, [0, 0, 0, 1, 0, 0], status=SUB),                 # 3
        entity(110, [1, 0, 0, 1, 1, 0], status=SUB),                 # 5
        entity(110, [1, 1, 0, 0, 0, 0], status=SUB),                 # 7
        entity(124, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0], status=SUB),  # 9: a curve without geometry
        # 11: edges 3, 9 (no geometry), 5, 7 and 19.
        entity(504, [5] + [x for c in (3, 9, 5, 7, 19) for x in (c, 13, 1, 13, 1)], form=1, status=SUB),
        entity(502, [1, 0, 0, 0], form=1, status=SUB),               # 13
        # 15: edges 1, 2 (empty), 3 and 4: the triangle.
        entity(508, [4, 0, 11, 1, 1, 0, 0, 11, 2, 1, 0, 0, 11, 3, 1, 0, 0, 11, 4, 1, 0], form=1, status=SUB),
        # 17: edges 1 and 5, 4 apart: two fragments.
        entity(508, [2, 0, 11, 1, 1, 0, 0, 11, 5, 1, 0], form=1, status=SUB),
        entity(110, [5, 5, 0, 6, 5, 0], status=SUB),                 # 19
        # 21: one use with a parameter curve, one without: model space.
        entity(508, [2, 0, 11, 1, 1, 1, 0, 23, 0, 11, 3, 1, 0], form=1, status=SUB),
        square2d(0.1, 0.3, 0.1, 0.3),                                # 23
        entity(508, [1, 0, 11, 1, 1, 1, 0, 23], form=1, status=SUB),  # 25: parameter space
        entity(510, [1, 1, 1, 25], form=1, status=SUB),              # 27: parameter loop, OF 1
        entity(510, [1, 1, 1, 15], form=1, status=SUB),              # 29: model loop, OF 1
        entity(514, [2, 27, 1, 29, 0], form=1, status=SUB),          # 31: second face reversed
        entity(186, [32, 1, 0]),                                     # 33: shell named by its D 32
        entity(510, [1, 1, 0, 25], form=1, status=SUB),              # 35: parameter loop, OF 0
        entity(510, [1, 1, 1, 17], form=1, status=SUB),              # 37: a loop of two fragments
    ]


write("brep.igs", brep("test"))
write("brep-sender.igs", brep("Pro/ENGINEER"), native="Pro/ENGINEER")

write("brep-guarded.igs", [
    entity(502, [0]),                                                # 1: N 0
    entity(504, [0]),                                                # 3: N 0
    entity(508, [1, 2, 1, 1, 1, 0]),                                 # 5: TYPE 2
    entity(508, [2000000000, 0]),                                    # 7: N beyond the file
    entity(510, [1, 0, 1]),                                          # 9: N 0
    entity(514, [1, 1, -1]),                                         # 11: flag -1
    entity(186, [1, 1, -1]),                                         # 13: N -1
    entity(504, [2000000000, 1]),                                    # 15: N beyond the file
    entity(186, [0, 1, 0]),                                          # 17: shell pointer 0
])

# A loop of four lines round the unit square in z = 0 whose second line
# ends 0.02 beyond its vertex (1, 1, 0), where the third starts; the same
# lines with a vertex list that puts that vertex 0.98 away from both.
write("brep-vertex-gap.igs", [
    entity(110, [0, 0, 0, 1, 0, 0], status=SUB),                    # 1
    entity(110, [1, 0, 0, 1, 1.02, 0], status=SUB),                 # 3: past its vertex
    entity(110, [1, 1, 0, 0, 1, 0], status=SUB),                    # 5
    entity(110, [0, 1, 0, 0, 0, 0], status=SUB),                    # 7
    entity(502, [4, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], form=1, status=SUB),  # 9
    entity(504, [4, 1, 9, 1, 9, 2, 3, 9, 2, 9, 3, 5, 9, 3, 9, 4, 7, 9, 4, 9, 1], form=1, status=SUB),  # 11
    entity(508, [4, 0, 11, 1, 1, 0, 0, 11, 2, 1, 0, 0, 11, 3, 1, 0, 0, 11, 4, 1, 0], form=1, status=SUB),  # 13
    entity(502, [4, 0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 1, 0], form=1, status=SUB),  # 15: vertex 3 far
    entity(504, [4, 1, 15, 1, 15, 2, 3, 15, 2, 15, 3, 5, 15, 3, 15, 4, 7, 15, 4, 15, 1], form=1, status=SUB),  # 17
    entity(508, [4, 0, 17, 1, 1, 0, 0, 17, 2, 1, 0, 0, 17, 3, 1, 0, 0, 17, 4, 1, 0], form=1, status=SUB),  # 19
])

# A face on a cylinder of radius 2 about z through (0, 0, 0), its loops two
# circles 20 apart along the axis (model space); the same face with loops
# that carry parameter-space curves too.
write("brep-cylinder.igs", [
    entity(116, [0, 0, 0], status=SUB),                              # 1: location
    entity(123, [0, 0, 1], status=SUB),                              # 3: axis
    entity(192, [1, 3, 2], status=SUB),                              # 5: cylinder r 2
    entity(100, [5, 0, 0, 2, 0, 2, 0], status=SUB),                  # 7: circle at z 5
    entity(100, [25, 0, 0, 2, 0, 2, 0], status=SUB),                 # 9: circle at z 25
    entity(502, [1, 2, 0, 5], form=1, status=SUB),                   # 11
    entity(504, [2, 7, 11, 1, 11, 1, 9, 11, 1, 11, 1], form=1, status=SUB),  # 13
    entity(508, [1, 0, 13, 1, 1, 0], form=1, status=SUB),            # 15
    entity(508, [1, 0, 13, 2, 1, 0], form=1, status=SUB),            # 17
    entity(510, [5, 2, 1, 15, 17], form=1),                          # 19
    # The same face with a parameter-space curve (angle in degrees, height)
    # on each edge use.
    entity(110, [0, 5, 0, 360, 5, 0], status=SUB),                   # 21
    entity(110, [0, 25, 0, 360, 25, 0], status=SUB),                 # 23
    entity(508, [1, 0, 13, 1, 1, 1, 0, 21], form=1, status=SUB),     # 25
    entity(508, [1, 0, 13, 2, 1, 1, 0, 23], form=1, status=SUB),     # 27
    entity(510, [5, 2, 1, 25, 27], form=1),                          # 29
    # A face on the plane z = 5 bounded by the first of these loops.
    entity(116, [0, 0, 5], status=SUB),                              # 31
    entity(190, [31, 3], status=SUB),                                # 33
    entity(510, [33, 1, 1, 25], form=1),                             # 35
])

# A closed body of three faces: a band on a cone of radius 0.01 and
# semi-angle 45 degrees about z through (0, 0, 0) (apex at z = -0.01),
# between the circles at z = 0.001 and z = 0.004, and the two planar caps in
# these circles, every face agreeing with the shell (a part about 0.03
# across, far smaller than one unit).
write("brep-cone.igs", [
    entity(116, [0, 0, 0], status=SUB),                              # 1: location
    entity(123, [0, 0, 1], status=SUB),                              # 3: axis
    entity(194, [1, 3, 0.01, 45], status=SUB),                       # 5: cone
    entity(100, [0.001, 0, 0, 0.011, 0, 0.011, 0], status=SUB),      # 7: circle at z 0.001
    entity(100, [0.004, 0, 0, 0.014, 0, 0.014, 0], status=SUB),      # 9: circle at z 0.004
    entity(502, [2, 0.011, 0, 0.001, 0.014, 0, 0.004], form=1, status=SUB),  # 11
    entity(504, [2, 7, 11, 1, 11, 1, 9, 11, 2, 11, 2], form=1, status=SUB),  # 13
    entity(508, [1, 0, 13, 1, 1, 0], form=1, status=SUB),            # 15: lower circle
    entity(508, [1, 0, 13, 2, 0, 0], form=1, status=SUB),            # 17: upper circle
    entity(510, [5, 2, 1, 15, 17], form=1, status=SUB),              # 19: cone band
    entity(116, [0, 0, 0.001], status=SUB),                          # 21
    entity(123, [0, 0, -1], status=SUB),                             # 23
    entity(190, [21, 23], status=SUB),                               # 25: lower cap, normal -z
    entity(508, [1, 0, 13, 1, 0, 0], form=1, status=SUB),            # 27
    entity(510, [25, 1, 1, 27], form=1, status=SUB),                 # 29
    entity(116, [0, 0, 0.004], status=SUB),                          # 31
    entity(190, [31, 3], status=SUB),                                # 33: upper cap, normal +z
    entity(508, [1, 0, 13, 2, 1, 0], form=1, status=SUB),            # 35
    entity(510, [33, 1, 1, 35], form=1, status=SUB),                 # 37
    entity(514, [3, 19, 1, 29, 1, 37, 1], form=1, status=SUB),       # 39
    entity(186, [39, 1, 0]),                                         # 41
])

# A band on a cylinder of radius 2 about z between the circles at z 5 and
# 25, bounded by one loop that runs round the lower circle, up the seam line
# at (0, 2), back round the upper circle and down the seam again, as a
# sender writes a face that goes all the way round.
write("brep-seam.igs", [
    entity(116, [0, 0, 0], status=SUB),                              # 1: location
    entity(123, [0, 0, 1], status=SUB),                              # 3: axis
    entity(192, [1, 3, 2], status=SUB),                              # 5: cylinder r 2
    entity(100, [5, 0, 0, 0, 2, 0, 2], status=SUB),                  # 7: circle at z 5 from (0, 2)
    entity(110, [0, 2, 5, 0, 2, 25], status=SUB),                    # 9: the seam
    entity(100, [25, 0, 0, 0, 2, 0, 2], status=SUB),                 # 11: circle at z 25 from (0, 2)
    entity(502, [2, 0, 2, 5, 0, 2, 25], form=1, status=SUB),         # 13
    entity(504, [3, 7, 13, 1, 13, 1, 9, 13, 1, 13, 2, 11, 13, 2, 13, 2], form=1, status=SUB),  # 15
    entity(508, [4, 0, 15, 1, 1, 0, 0, 15, 2, 1, 0, 0, 15, 3, 0, 0, 0, 15, 2, 0, 0], form=1, status=SUB),  # 17
    entity(510, [5, 1, 1, 17], form=1),                              # 19
])

# A face on the plane z = 0 bounded by a loop 6 by 1.4 whose corner at
# (6, 1.4) is rounded by a quarter circle of radius 0.04 (as the bodies of
# chip parts round their edges): lines and an arc, edge by edge.
write("brep-fillet.igs", [
    entity(116, [0, 0, 0], status=SUB),                              # 1: location
    entity(123, [0, 0, 1], status=SUB),                              # 3: normal
    entity(190, [1, 3], status=SUB),                                 # 5: plane z = 0
    entity(110, [0, 0, 0, 6, 0, 0], status=SUB),                     # 7
    entity(110, [6, 0, 0, 6, 1.36, 0], status=SUB),                  # 9
    entity(100, [0, 5.96, 1.36, 6, 1.36, 5.96, 1.4], status=SUB),    # 11: the fillet
    entity(110, [5.96, 1.4, 0, 0, 1.4, 0], status=SUB),              # 13
    entity(110, [0, 1.4, 0, 0, 0, 0], status=SUB),                   # 15
    entity(502, [5, 0, 0, 0, 6, 0, 0, 6, 1.36, 0, 5.96, 1.4, 0, 0, 1.4, 0], form=1, status=SUB),  # 17
    entity(504, [5] + [x for k, c in enumerate((7, 9, 11, 13, 15)) for x in (c, 17, k + 1, 17, (k + 1) % 5 + 1)],
           form=1, status=SUB),                                      # 19
    entity(508, [5] + [x for k in range(5) for x in (0, 19, k + 1, 1, 0)], form=1, status=SUB),  # 21
    entity(510, [5, 1, 1, 21], form=1),                              # 23
])

# A bounded plane (108 form 1) over a closed 2 x 1 polyline in z = 0.
write("bounded-plane.igs", [
    square3d([(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0)]),          # 1: boundary
    entity(108, [0, 0, 1, 0, 1, 0, 0, 0, 0], form=1),                # 3: bounded plane z = 0
])

# The writer's round trip of 114s: a linear patch over unit spans, whose
# power form converts exactly both ways, and 2 x 1 cubic patches over the
# breakpoints 0, 1, 3 and 0, 2, whose power form does not.
write("spline-surface-roundtrip.igs", [
    entity(114, [1, 0, 1, 1, 0, 1, 0, 1] + patch(1, 101, 201)),      # 1: linear
    entity(114, [3, 0, 2, 1, 0, 1, 3, 0, 2] + patch(1, 101, 201) + [0] * 48 + patch(1001, 1101, 1201)),  # 3
])

# Placements that collapse a surface: a 192 of form 1 whose axis is the zero
# direction (its frame is all zeros), and a 192 moved by a 124 of zeros. The
# nets shrink to a point, which is closed both ways; the writer must say so,
# as the reader says when it reads the net back.
write("collapsed-placement.igs", [
    entity(116, [1, 2, 3, 0], status="00010000"),                    # 1: location
    entity(123, [0, 0, 0], status="00010000"),                       # 3: zero direction
    entity(123, [1, 0, 0], status="00010000"),                       # 5: +x
    entity(192, [1, 3, 10, 5], form=1),                              # 7: zero axis
    entity(124, [0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6]),               # 9: zeros, moved
    entity(192, [1, 5, 10], matrix=9),                               # 11: axis +x, matrix 9
])
