"""The pieces a level site is built from, their JSON, and the checks every site must pass.

A site is laid out around the crane, which stands at the origin of every level. The hook reaches
from about 5 m to 30 m out from the mast; loads and zones sit 8 to 28 m out, and nothing stands
taller than 20 m, so the jib (at 31 m) and a load hanging under it always pass over the roofs.
The checks: loads and zones within reach, clear of buildings, structures, roads and tracks by the
margin a swinging load needs, vehicles clear of buildings and of the crane, roofs under 20 m, and
objective texts short enough for their line in the objective list.

Every site is dressed with props (dress()): a road, site cabins, fences, cones and trees, drawn
only, standing where no load, zone, swing of the crane or vehicle goes and where they hide nothing
the site camera frames.
"""

import json
import math
import random

# ---------------------------------------------------------------------------------------------
# Output: JSON in the hand-written style of the other content (short objects on one line).

WIDTH = 112


def _scalar(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        v = round(v, 3)
        return str(int(v)) if v == int(v) else repr(v)
    return json.dumps(v)


def _flat(v):
    if isinstance(v, dict):
        return "{" + ", ".join(f"{json.dumps(k)}: {_flat(x)}" for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_flat(x) for x in v) + "]"
    return _scalar(v)


def _emit(v, col):
    """v as text starting at column col: on one line when it fits, else members packed onto
    lines that hang one column in from the opening brace, and a long list's items each on a line
    of their own, two columns further in."""
    flat = _flat(v)
    if len(flat) + col <= WIDTH or not isinstance(v, dict):
        return flat
    lines, line = [], ""
    for k, x in v.items():
        head = f"{json.dumps(k)}: "
        piece = head + _flat(x)
        lead = col + 1
        if len(piece) + lead > WIDTH or (line and len(line) + 2 + len(piece) + lead > WIDTH):
            if line:
                lines.append(line)
                line = ""
        if len(piece) + lead <= WIDTH:
            line = piece if not line else line + ", " + piece
        elif isinstance(x, list):
            items = ",\n".join(" " * (lead + 2) + _emit(i, lead + 2) for i in x)
            lines.append(head + "[\n" + items + "]")
        else:
            lines.append(head + _emit(x, lead + len(head)))
    if line:
        lines.append(line)
    return "{" + (",\n" + " " * (col + 1)).join(lines) + "}"


def render(level):
    """A level file: the root's members one to a line, its components and children one to a
    line (or a few, hanging) under them."""
    out = ["{"]
    members = list(level.items())
    for n, (k, x) in enumerate(members):
        end = "," if n + 1 < len(members) else ""
        if isinstance(x, list):
            out.append(f"  {json.dumps(k)}: [")
            out.append(",\n".join("    " + _emit(i, 4) for i in x))
            out.append("  ]" + end)
        else:
            out.append(f"  {json.dumps(k)}: {_flat(x)}{end}")
    out.append("}")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# Footprints on the ground plane, for the site checks: convex outlines (x, z) with a padding.


def _seg_dist(p, q, a, b):
    """Distance between the segments pq and ab."""
    def point_seg(pt, s0, s1):
        dx, dz = s1[0] - s0[0], s1[1] - s0[1]
        ll = dx * dx + dz * dz
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((pt[0] - s0[0]) * dx + (pt[1] - s0[1]) * dz) / ll))
        return math.hypot(pt[0] - s0[0] - t * dx, pt[1] - s0[1] - t * dz)

    def cross(o, a1, b1):
        return (a1[0] - o[0]) * (b1[1] - o[1]) - (a1[1] - o[1]) * (b1[0] - o[0])

    d1, d2 = cross(a, b, p), cross(a, b, q)
    d3, d4 = cross(p, q, a), cross(p, q, b)
    if ((d1 > 0) != (d2 > 0)) and ((d3 > 0) != (d4 > 0)) and d1 and d2 and d3 and d4:
        return 0.0
    return min(point_seg(p, a, b), point_seg(q, a, b), point_seg(a, p, q), point_seg(b, p, q))


def _inside(pt, poly):
    if len(poly) < 3:
        return False
    sign = 0
    for i in range(len(poly)):
        a, b = poly[i], poly[(i + 1) % len(poly)]
        c = (b[0] - a[0]) * (pt[1] - a[1]) - (b[1] - a[1]) * (pt[0] - a[0])
        if c != 0:
            if sign and (c > 0) != (sign > 0):
                return False
            sign = c
    return True


class Shape:
    def __init__(self, kind, name, poly, pad=0.0, top=0.0):
        self.kind, self.name, self.poly, self.pad, self.top = kind, name, poly, pad, top

    def distance(self, other):
        a, b = self.poly, other.poly
        if any(_inside(p, b) for p in a) or any(_inside(p, a) for p in b):
            return -1.0
        ea = [(a[i], a[(i + 1) % len(a)]) for i in range(len(a))] if len(a) > 1 else [(a[0], a[0])]
        eb = [(b[i], b[(i + 1) % len(b)]) for i in range(len(b))] if len(b) > 1 else [(b[0], b[0])]
        d = min(_seg_dist(p, q, u, v) for p, q in ea for u, v in eb)
        return d - self.pad - other.pad


def _box(cx, cz, sx, sz, yaw=0.0):
    # Unity-style yaw: a positive angle turns +x towards -z.
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    pts = []
    for dx, dz in ((-sx / 2, -sz / 2), (sx / 2, -sz / 2), (sx / 2, sz / 2), (-sx / 2, sz / 2)):
        pts.append((cx + dx * c + dz * s, cz - dx * s + dz * c))
    return pts


# ---------------------------------------------------------------------------------------------
# Sites.


def at(r, deg):
    """A point (x, z) r metres from the mast at deg degrees from the +x axis towards +z."""
    a = math.radians(deg)
    return (round(r * math.cos(a), 2), round(r * math.sin(a), 2))


def _xform(pos, yaw=0.0):
    t = {"position": [round(c, 3) for c in pos]}
    if yaw:
        t["rotation"] = [0, yaw, 0]
    return t


# A zone's markings, painted flat on its slab: the outline (the zone's sprite, tinted yellow and
# green while the load is inside; it pops when the zone completes) and the fill that grows and
# brightens with the hold. The ring the zone sends out while it waits comes in two shapes.
ZONE_PAINT = "#F2B705"


def _ring_for(sx, sz):
    return "Prefabs/Zones/Ring" if max(sx, sz) / min(sx, sz) < 1.5 else "Prefabs/Zones/RingLong"


def _zone_markings(sx, sz):
    flat = [90, 0, 0]
    return [
        {"name": "Marking", "transform": {"position": [0, 0.12, 0], "rotation": flat},
         "components": [
             {"type": "SpriteRenderer", "fields": {
                 "picture": {"resource": "Sprites/Zones/Zone"}, "size": [sx, sz], "color": ZONE_PAINT}},
             {"type": "TweenScale", "enabled": False,
              "fields": {"from": [1.25, 1.25, 1], "to": [1, 1, 1], "duration": 0.4, "method": "BounceOut"}}]},
        {"name": "Fill", "transform": {"position": [0, 0.11, 0], "rotation": flat, "scale": [0, 0, 1]},
         "components": [
             {"type": "SpriteRenderer", "fields": {
                 "picture": {"resource": "Sprites/Zones/ZoneFill"}, "size": [sx * 0.92, sz * 0.92],
                 "color": [0.24, 0.75, 0.29, 0]}},
             {"type": "TweenScale", "enabled": False, "fields": {"from": [0, 0, 1], "to": [1, 1, 1], "duration": 1}},
             {"type": "TweenAlpha", "enabled": False, "fields": {"from": 0.15, "to": 0.75, "duration": 0.5}}]}]


# Each kind of load: half its height (where its centre sits over what it stands on) and its
# footprint.
LOADS = {"Barrel": (0.6, (1.0, 1.0)), "Pallet": (0.5, (2.0, 1.6)), "Container": (1.2, (6.0, 2.4))}
FLATBED_TOP = 1.25     # a train's flatbed, over the rails
FLATBED_SPOT = -1.5    # where a load rides on it, behind the locomotive (which leads towards +x)
TRAIN_SIZE = (11.5, 3.0)
TRAIN_REACH = 7.7      # from a train's position to the farthest corner of its wagon and locomotive
CAR_REACH = 2.3        # from a car's position to its farthest corner
REACH = (8.0, 28.0)    # where loads and zones may sit, metres from the mast
TALLEST = 20.0
OBJECTIVE_LENGTH = 42

# Props stand outside this circle round the mast: the jib's tip sweeps 34 m out, and the largest
# load hanging under it reaches about 3.3 m further.
SWING_CLEAR = 38.5
# The site camera looks north-north-west at every site (the play scene's yaw of -20 degrees), so
# it sees a load or zone over whatever stands in this direction from it...
CAMERA_BACK = (math.sin(math.radians(20.0)), -math.cos(math.radians(20.0)))
# ...within this many degrees either side, and down from at least this slope (rise per metre
# towards the camera), with room to spare: a prop that high or higher there would hide it.
SIGHT_WEDGE = 50.0
SIGHT_SLOPE = 0.21
# Where the props go: the site cabins' row north (its near side; a road runs behind it), the
# fences south, east and west.
NORTH_EDGE = 39.0
FENCE_LINE = 41.0


class Site:
    """The pieces of one level, in objective order for the zones."""

    def __init__(self):
        self.pieces = []
        self.shapes = []
        self.roofs = {}   # building name -> (cx, cz, sx, sz, height)
        self.loads = {}   # load name -> (x, z, surface height)
        self.zones = []   # (name, needs, x, z)
        self.trains = {}  # load name -> stops
        self.texts = []   # (zone name, objective text)
        self.roads = 0    # roads laid so far
        self.sweeps = []  # where vehicles and trains go: their routes, padded by their reach
        self.sights = []  # (x, z) points the site camera frames that no shape above lists
        self.props = []   # the pieces dress() placed

    # -- loads and zones
    def load(self, kind, name, pos, yaw=0.0, roof=None):
        half, (sx, sz) = LOADS[kind]
        on = self._surface(roof, pos)
        self.pieces.append({"template": f"Prefabs/{kind}", "name": name,
                            "transform": _xform([pos[0], on + half + 0.001, pos[1]], yaw)})
        self.shapes.append(Shape("load", name, _box(pos[0], pos[1], sx, sz, yaw), top=on + 2 * half))
        self.loads[name] = (pos[0], pos[1], on, roof)
        return name

    def zone(self, name, pos, needs, text, size=(4, 4), yaw=0.0, roof=None, color="#A9A9A4"):
        sx, sz = size
        on = self._surface(roof, pos)
        self.pieces.append({
            "name": name, "tag": "Target", "static": True, "transform": _xform([pos[0], on, pos[1]], yaw),
            "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [sx, 2, sz], "center": [0, 1, 0]}},
                {"type": "MeshRenderer", "fields": {"size": [sx, 0.1, sz], "center": [0, 0.05, 0], "color": color,
                                                    "mainTexture": {"resource": "Textures/Ground/Concrete"},
                                                    "textureTiling": 2}},
                {"type": "DropTarget", "fields": {
                    "neededObject": {"ref": needs}, "objectiveText": text,
                    "sr": {"ref": f"{name}/Marking"}, "ringEffectTemplate": {"resource": _ring_for(sx, sz)},
                    "fillTween": {"ref": f"{name}/Fill"}, "fillAlpha": {"ref": f"{name}/Fill"},
                    "dingTween": {"ref": f"{name}/Marking"}}}],
            "children": _zone_markings(sx, sz)})
        self.shapes.append(Shape("zone", name, _box(pos[0], pos[1], sx, sz, yaw), top=on))
        self.zones.append((name, needs, pos[0], pos[1], roof, (sx, sz, yaw)))
        self.texts.append((name, text))
        return name

    def _surface(self, roof, pos):
        if roof is None:
            return 0.0
        return self.roofs[roof][4]

    # -- scenery
    def building(self, name, pos, size=(6, 8, 6), color="#8C7B6B", props=()):
        """A building on the ground; props are (x, z) spots on its roof, from its centre, for tanks."""
        sx, sy, sz = size
        b = {"template": "Prefabs/Scenery/Building", "name": name, "transform": _xform([pos[0], 0, pos[1]])}
        if tuple(size) != (6, 8, 6) or color != "#8C7B6B":
            b["overrides"] = [
                {"path": "", "component": "BoxCollider", "fields": {"size": [sx, sy, sz], "center": [0, sy / 2, 0]}},
                {"path": "", "component": "MeshRenderer",
                 "fields": {"size": [sx, sy, sz], "center": [0, sy / 2, 0], "color": color}}]
        if props:
            b["children"] = [{"template": "Prefabs/Scenery/RooftopProp", "name": f"RooftopTank{i + 1}",
                              "transform": _xform([px, sy + 0.751, pz])} for i, (px, pz) in enumerate(props)]
            for px, pz in props:
                self.shapes.append(Shape("prop", f"{name} tank", _box(pos[0] + px, pos[1] + pz, 1.5, 1.5),
                                         top=sy + 1.5))
        self.pieces.append(b)
        self.shapes.append(Shape("building", name, _box(pos[0], pos[1], sx, sz), top=sy))
        self.roofs[name] = (pos[0], pos[1], sx, sz, sy)
        return name

    def fence(self, name, pos, yaw=0.0):
        self.pieces.append({"template": "Prefabs/Scenery/Fence", "name": name, "transform": _xform([pos[0], 0, pos[1]], yaw)})
        self.shapes.append(Shape("decor", name, _box(pos[0], pos[1], 6, 0.15, yaw), top=1.2))

    def sign(self, name, pos, yaw=0.0):
        self.pieces.append({"template": "Prefabs/Scenery/BreakawaySign", "name": name,
                            "transform": _xform([pos[0], 0, pos[1]], yaw)})
        self.shapes.append(Shape("decor", name, _box(pos[0], pos[1], 0.2, 1.5, yaw), top=2.5))

    def scaffold(self, name, pos, yaw=0.0):
        self.pieces.append({"template": "Prefabs/Scenery/Scaffold", "name": name,
                            "transform": _xform([pos[0], 0, pos[1]], yaw)})
        self.shapes.append(Shape("structure", name, _box(pos[0], pos[1], 4.4, 0.7, yaw), top=6.3))

    def rotator(self, name, pos, size=(9, 7, 9), roof=None):
        """A volume that turns a load inside it back to the heading it started the level with."""
        sx, sy, sz = size
        on = self._surface(roof, pos)
        self.pieces.append({
            "template": "Prefabs/Scenery/RotatorVolume", "name": name, "transform": _xform([pos[0], on, pos[1]]),
            "overrides": [
                {"path": "", "component": "BoxCollider", "fields": {"size": [sx, sy, sz], "center": [0, sy / 2, 0]}},
                {"path": "", "component": "MeshRenderer", "fields": {"size": [sx, 0.02, sz], "center": [0, 0.01, 0]}}]})

    def road_vehicle(self, name, route, speed=0.08, color="#B03A2E"):
        """A car driving round the four corners of route, (x, z) each, for as long as nobody hits it."""
        wps = [[p[0], 0, p[1]] for p in route]
        dx, dz = wps[1][0] - wps[0][0], wps[1][2] - wps[0][2]
        heading = round(math.degrees(math.atan2(dx, dz)), 1)
        ov = [{"path": f"Waypoints/WP{i}", "transform": {"position": wp}} for i, wp in enumerate(wps)]
        ov.append({"path": "Car", "transform": {"position": wps[0], "rotation": [0, heading, 0]}})
        ov.append({"path": "Car", "component": "SimpleWaypointMover", "fields": {"speed": speed}})
        if color != "#B03A2E":
            ov.append({"path": "Car", "component": "MeshRenderer", "fields": {"color": color}})
        # The road it drives on, along the route's long side; a road crossing one already laid
        # lies a little higher, so the two never share a surface.
        xs, zs = [p[0] for p in route], [p[1] for p in route]
        along_z = max(zs) - min(zs) > max(xs) - min(xs)
        centre = [(min(xs) + max(xs)) / 2, 0.03 * self.roads, (min(zs) + max(zs)) / 2]
        self.roads += 1
        road = {"template": "Prefabs/Scenery/Road", "name": f"{name}Road", "transform": {"position": centre}}
        if along_z:
            road["transform"]["rotation"] = [0, 90, 0]
        self.pieces.append(road)
        self.pieces.append({"template": "Prefabs/Scenery/RoadVehicle", "name": name, "overrides": ov})
        for i in range(4):
            a, b = route[i], route[(i + 1) % 4]
            # The car is 2 m wide and 4 m long; it turns on the corners.
            self.shapes.append(Shape("road", f"{name} road", [a, b], pad=2.0, top=1.5))
            self.sweeps.append(Shape("sweep", f"{name} route", [a, b], pad=CAR_REACH))

    def train(self, name, stops, kind, load_name, leg_seconds=8.0, wait=16.0):
        """A train running stop 0 -> 1 (where it waits) -> 2, then back to stop 0 in one jump with
        the load standing free on its flatbed."""
        ov = [{"path": f"Stops/Stop{i}", "transform": {"position": [s[0], 0, s[1]]}} for i, s in enumerate(stops)]
        ov.append({"path": "Train", "transform": {"position": [stops[0][0], 0, stops[0][1]]}})
        ov.append({"path": "Train", "component": "SimpleWaypointMover",
                   "fields": {"speed": leg_seconds, "timeToWait": wait, "waypointToWaitAt": 1}})
        self.pieces.append({"template": "Prefabs/Scenery/Train", "name": name, "overrides": ov})
        half, _ = LOADS[kind]
        s0 = stops[0]
        self.pieces.append({"template": f"Prefabs/{kind}", "name": load_name,
                            "transform": _xform([s0[0] + FLATBED_SPOT, FLATBED_TOP + half + 0.001, s0[1]])})
        self.loads[load_name] = (stops[1][0] + FLATBED_SPOT, stops[1][1], FLATBED_TOP, None)
        self.trains[load_name] = stops
        # The whole run of the track, the train's length beyond each end stop.
        ends = [(stops[0][0] - TRAIN_SIZE[0] / 2 + 1.75, stops[0][1]), (stops[2][0] + TRAIN_SIZE[0] / 2 + 1.75, stops[2][1])]
        self.shapes.append(Shape("track", name, ends, pad=TRAIN_SIZE[1] / 2, top=3.0))
        self.sweeps.append(Shape("sweep", f"{name} run", [stops[0], stops[2]], pad=TRAIN_REACH))
        # The load rides the whole run; the site camera frames it where the level starts it.
        self.sights += [(s[0] + FLATBED_SPOT, s[1]) for s in stops]
        return load_name

    def decor(self, piece):
        self.pieces.append(piece)

    # -- props
    def dress(self, seed):
        """Places the site's props, each only where it fits (see _prop_fits): a road along the
        north edge, site cabins beside it with cones, fences round the other three sides and trees
        outside them. The seed varies the layout from level to level."""
        rnd = random.Random(seed)
        placed = []

        def put(template, name, pos, foot, top, yaw=0.0, y=0.0, fields=None, scale=None, on=None):
            shape = Shape("prop", name, _box(pos[0], pos[1], foot[0], foot[1], yaw), top=y + top)
            if not self._prop_fits(shape, placed, on=on):
                return None
            piece = {"template": f"Prefabs/Scenery/{template}", "name": name, "transform": _xform([pos[0], y, pos[1]], yaw)}
            if scale:
                piece["transform"]["scale"] = [scale, scale, scale]
            if fields:
                piece["overrides"] = [{"path": "", "component": "MeshRenderer", "fields": fields}]
            placed.append(shape)
            self.props.append(piece)
            return shape

        # The road: flat, so vehicles' routes may cross it; it lies above any road already laid.
        road_z = NORTH_EDGE + 7.6
        road = {"template": "Prefabs/Scenery/Road", "name": "SiteRoad",
                "transform": {"position": [0, round(0.03 * self.roads, 3), road_z]}}
        road_shape = Shape("prop", "SiteRoad", _box(0, road_z, 100, 8), top=0.05)
        if self._prop_fits(road_shape, placed, flat=True):
            self.roads += 1
            self.props.append(road)
            placed.append(road_shape)
        # Cabins on the road's near side, one stacked on another now and then, cones by them.
        x0 = rnd.uniform(-30.0, 10.0)
        cz = NORTH_EDGE + 1.3
        colours = ["#E4E2DA", "#3C6E9E", "#E4E2DA", "#D9A441"]
        rnd.shuffle(colours)
        for i in range(3):
            x = x0 + 6.4 * i
            fields = None if colours[i] == "#E4E2DA" else {"color": colours[i]}
            cabin = put("SiteCabin", f"Cabin{i + 1}", (x, cz), (6, 2.5), 2.7, fields=fields)
            if cabin and i == 0 and rnd.random() < 0.6:
                put("SiteCabin", f"Cabin{i + 1}Upper", (x, cz), (6, 2.5), 2.7, y=2.701, fields={"color": colours[3]}, on=cabin)
        for i in range(4):
            put("TrafficCone", f"Cone{i + 1}", (x0 - 8.0 + 1.3 * i, NORTH_EDGE + 2.6), (0.45, 0.45), 0.75)
        # Fences, ten metres a piece, on the south, east and west edges (gaps where the way is
        # taken), cones where a piece had to be left out.
        cones = 4
        # Pieces a little apart, so each stands on its own; the east and west runs stop short of
        # the north road, where the site opens onto it.
        pitch = 10.25
        runs = [((-35.875 + pitch * i, -FENCE_LINE), 0.0) for i in range(8)]
        runs += [((FENCE_LINE, -35.6 + pitch * i), 90.0) for i in range(7)]
        runs += [((-FENCE_LINE, -35.6 + pitch * i), 90.0) for i in range(7)]
        for n, (pos, yaw) in enumerate(runs):
            if not put("SiteFence", f"Fence{n + 1}", pos, (10, 0.12), 1.6, yaw=yaw):
                for end in (-1, 1):
                    d = (end * 5.5, 0.0) if yaw == 0.0 else (0.0, end * 5.5)
                    cones += 1
                    put("TrafficCone", f"Cone{cones}", (pos[0] + d[0], pos[1] + d[1]), (0.45, 0.45), 0.75)
        # Trees outside the fences, fewer where they would hide the site.
        trees = 0
        spots = [(x, road_z + 7.5) for x in range(-50, 51, 9)]
        spots += [(sx * (FENCE_LINE + 4.5 + 3 * (k % 2)), z) for sx in (-1, 1) for k, z in enumerate(range(-36, 44, 7))]
        for x, z in spots:
            if rnd.random() < 0.35:
                continue
            x += rnd.uniform(-1.5, 1.5)
            z += rnd.uniform(-1.5, 1.5)
            conifer = rnd.random() < 0.45
            k = round(rnd.uniform(0.8, 1.2), 2)
            foot, top = ((3.2, 3.2), 8.0) if conifer else ((4.2, 4.2), 6.5)
            if put("Conifer" if conifer else "Tree", f"Tree{trees + 1}", (round(x, 2), round(z, 2)),
                   (foot[0] * k, foot[1] * k), top * k, scale=k):
                trees += 1

    def _prop_fits(self, prop, placed, flat=False, on=None):
        """A prop stands outside the crane's swing, off what the site holds by a metre and off
        the other props (but the one it stands on); one that stands up keeps off vehicles' and
        trains' ways and out of the site camera's sight of every load and zone."""
        if Shape("swing", "crane", [(0.0, 0.0)], pad=SWING_CLEAR).distance(prop) < 0.0:
            return False
        # A flat prop is a road: it may cross the roads the vehicles drive on.
        if any(prop.distance(s) < 1.0 for s in self.shapes if not (flat and s.kind == "road")):
            return False
        if any(prop.distance(p) < 0.1 for p in placed if p is not on):
            return False
        if flat:
            return True
        if any(prop.distance(s) < 1.0 for s in self.sweeps):
            return False
        targets = [p for s in self.shapes if s.kind in ("load", "zone") for p in s.poly] + self.sights
        wedge = math.cos(math.radians(SIGHT_WEDGE))
        for tx, tz in targets:
            for qx, qz in prop.poly:
                dx, dz = qx - tx, qz - tz
                d = math.hypot(dx, dz)
                if d < 1e-6 or ((dx * CAMERA_BACK[0] + dz * CAMERA_BACK[1]) / d >= wedge and prop.top >= SIGHT_SLOPE * d):
                    return False
        return True

    # -- the checks
    def check(self, level_name):
        problems = []

        def need(cond, text):
            if not cond:
                problems.append(f"{level_name}: {text}")

        crane = Shape("crane", "crane base", _box(0, 0, 6, 6), top=30)
        for name, (x, z, on, roof) in self.loads.items():
            r = math.hypot(x, z)
            need(REACH[0] <= r <= REACH[1], f"load {name} is {r:.1f} m from the mast")
        for name, needs, x, z, roof, _ in self.zones:
            r = math.hypot(x, z)
            need(REACH[0] <= r <= REACH[1], f"zone {name} is {r:.1f} m from the mast")
            need(needs in self.loads, f"zone {name} needs {needs}, which is not in the level")
        need(len({z[1] for z in self.zones}) == len(self.zones), "two zones need the same load")
        # The objective list shows each zone's text on one line of about this many characters.
        for name, text in self.texts:
            need(len(text) <= OBJECTIVE_LENGTH, f"zone {name}'s text is {len(text)} characters long")

        def on_roof_of(shape):
            for name, (x, z, on, roof) in self.loads.items():
                if name == shape.name:
                    return roof
            for name, needs, x, z, roof, _ in self.zones:
                if name == shape.name:
                    return roof
            return None

        # How far apart things must stay (metres of gap).
        gaps = {("load", "building"): 2.5, ("zone", "building"): 2.5, ("load", "structure"): 2.5,
                ("zone", "structure"): 2.0, ("load", "road"): 3.0, ("zone", "road"): 3.0,
                ("load", "track"): 3.0, ("zone", "track"): 3.0, ("load", "load"): 2.0,
                ("load", "zone"): 1.5, ("zone", "zone"): 1.0, ("load", "crane"): 3.0, ("zone", "crane"): 3.0,
                ("load", "prop"): 2.0, ("zone", "prop"): 2.0, ("load", "decor"): 2.0, ("zone", "decor"): 2.0,
                ("road", "building"): 1.0, ("road", "crane"): 1.5, ("road", "track"): 1.0,
                ("road", "structure"): 1.0, ("track", "building"): 1.0, ("track", "crane"): 2.0,
                ("track", "structure"): 1.0, ("building", "building"): 0.5, ("building", "structure"): 1.0,
                ("structure", "crane"): 2.0, ("building", "crane"): 2.0, ("decor", "road"): 0.5,
                ("decor", "track"): 0.5, ("decor", "building"): 0.0}
        shapes = self.shapes + [crane]
        for i, a in enumerate(shapes):
            for b in shapes[i + 1:]:
                gap = gaps.get((a.kind, b.kind), gaps.get((b.kind, a.kind)))
                if gap is None:
                    continue
                # Loads and zones on a roof stand on their building, and beside its tanks.
                roofs = {on_roof_of(a), on_roof_of(b)} - {None}
                if roofs and ((a.kind == "building" and a.name in roofs) or (b.kind == "building" and b.name in roofs)):
                    continue
                if roofs and "prop" in (a.kind, b.kind):
                    gap = 1.0
                # A zone waiting for a load may lie where the load is put down, not where it stands.
                d = a.distance(b)
                need(d >= gap, f"{a.kind} {a.name} and {b.kind} {b.name} are {d:.1f} m apart (want {gap})")
        for s in self.shapes:
            if s.kind in ("building", "prop"):
                need(s.top <= TALLEST, f"{s.name} stands {s.top} m tall")
        # Loads and zones on a roof stay on it, a metre from its edge.
        for name, needs, x, z, roof, (sx, sz, yaw) in self.zones:
            if roof:
                cx, cz, bx, bz, _ = self.roofs[roof]
                for px, pz in _box(x, z, sx, sz, yaw):
                    need(abs(px - cx) <= bx / 2 and abs(pz - cz) <= bz / 2, f"zone {name} hangs over the edge of {roof}")
        for name, (x, z, on, roof) in self.loads.items():
            if roof:
                cx, cz, bx, bz, _ = self.roofs[roof]
                need(abs(x - cx) <= bx / 2 - 1.2 and abs(z - cz) <= bz / 2 - 1.2, f"load {name} is near the edge of {roof}")
        return problems


def level(name, title, hours, site, timed=False, max_time=0, bonus=0, rank_up=False, last=False):
    data = {"timed": timed}
    if timed:
        data.update({"maxTime": max_time, "bonusTimeCutoff": bonus})
    data.update({"jobHours": hours, "rankUpOnCompletion": rank_up, "levelName": title, "realName": name})
    if last:
        data["lastlevel"] = True
    bounds = {"name": "Bounds", "tag": "LevelBounds", "static": True, "transform": {"position": [0, 20, 0]},
              "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [110, 60, 110]}}]}
    site.dress(name)
    props = {"name": "Props", "static": True, "children": site.props}
    lv = {"name": name, "tag": "Level", "components": [{"type": "LevelData", "fields": data}],
          "children": [bounds] + site.pieces + [props]}
    return lv, site.check(name)


