#!/usr/bin/env python3
"""Writes the level templates content/Levels/<name>.json for every catalogue level but the first
two apprentice levels (Level1 and Level2, written by hand).

The thirty levels in play order make a progression: the apprentice group starts untimed with one
barrel and one slab, then brings several loads and zones, buildings and rooftop tanks in the way,
loads and zones on roofs, a car on the site road, a first clock, a destructible scaffold beside a
zone, a rotator bay for a long container and a train that brings its load past the crane and
takes it round again; the journeyperson and master groups combine these on busier sites against
tighter clocks. Rank-ups: Level1 (in its own file), Level5, Level8a, Level7 (to journeyperson)
and Level12 (to master).

Every site is checked before it is written (see sitekit.py); a level that fails is reported and
not written. Each is dressed with props (a road, site cabins, fences, cones, trees) where they
keep clear of the work and of the site camera's view.

Run from the repository:  python3 tools/levels/make_levels.py [--check]
With --check nothing is written; the exit status says whether the files on disk are up to date.
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from sitekit import Site, at, level, render  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
LEVELS = ROOT / "content" / "Levels"

LEVELS_IN_ORDER = []


def define(fn):
    LEVELS_IN_ORDER.append(fn)
    return fn


# The site road south of the crane: east along z = -7, back west along z = -11.
SOUTH_ROAD = [(-46, -7), (46, -7), (46, -11), (-46, -11)]
# A road north of the crane: east along z = 8, back along z = 12.
NORTH_ROAD = [(-46, 8), (46, 8), (46, 12), (-46, 12)]
# A road west of the crane: south along x = -8, back north along x = -12.
WEST_ROAD = [(-8, 46), (-8, -46), (-12, -46), (-12, 46)]
# Train tracks: the stops at the west end, at the station and at the east end.
NORTH_TRACK = [(-38, 19), (2, 19), (38, 19)]
SOUTH_TRACK = [(-38, -20), (-2, -20), (38, -20)]
EAST_TRACK = [(-38, 24), (14, 24), (38, 24)]


# ------------------------------------------------------------------------------------ apprentice


@define
def level4():
    s = Site()
    s.building("Workshop", at(19, 75), size=(6, 9, 6), color="#9B8569")
    s.load("Pallet", "Pallet", at(16, 30))
    s.load("Barrel", "Barrel", at(20, -25))
    s.zone("PalletBay", at(21, 118), "Pallet", "Lift the pallet over the workshop")
    s.zone("BarrelSlab", at(13, -75), "Barrel", "Set the barrel on the slab by the crane")
    return level("Level4", "Apprentice Level 3", 3, s)


@define
def level5():
    s = Site()
    s.building("Depot", at(21, -55), props=[(1.5, 1.5)])
    s.building("Shed", at(17, 152), size=(5, 6, 5), color="#A0896F")
    s.fence("YardFence", at(12, 200), yaw=70)
    s.load("Barrel", "BarrelNorth", at(14, 15))
    s.load("Barrel", "BarrelEast", at(20, 38))
    s.load("Pallet", "Pallet", at(24, -18))
    s.zone("NorthSlab", at(22, 88), "BarrelNorth", "Move a barrel to the slab past the yard")
    s.zone("ShedSlab", at(21, 122), "BarrelEast", "Set the other barrel down by the shed")
    s.zone("PalletBay", at(15, -112), "Pallet", "Carry the pallet past the depot")
    return level("Level5", "Apprentice Level 4", 4, s, rank_up=True)


@define
def level3():
    s = Site()
    s.building("Warehouse", at(19, 40), size=(8, 8, 8), color="#7F6E5D", props=[(2.5, 2.5)])
    s.building("Annex", at(20, 142), size=(7, 6, 7), color="#A08B73")
    wx, wz = at(19, 40)
    s.load("Barrel", "RoofBarrel", (wx - 1.5, wz - 1.5), roof="Warehouse")
    s.load("Pallet", "Pallet", at(15, -35))
    s.zone("GroundSlab", at(22, -85), "RoofBarrel", "Bring the barrel down off the warehouse")
    s.zone("RoofPad", at(20, 142), "Pallet", "Lift the pallet up onto the annex roof", size=(3.6, 3.6), roof="Annex")
    return level("Level3", "Apprentice Level 5", 4, s)


@define
def level6():
    s = Site()
    s.road_vehicle("DeliveryVan", SOUTH_ROAD)
    s.building("Office", at(19, 150), size=(6, 7, 6))
    s.load("Barrel", "Barrel", at(15, 60))
    s.load("Pallet", "Pallet", at(20, 22))
    s.zone("SouthSlab", at(24, -125), "Barrel", "Carry the barrel over the site road")
    s.zone("SouthBay", at(22, -55), "Pallet", "Take the pallet over the road too")
    return level("Level6", "Apprentice Level 6", 4, s)


@define
def level8a():
    s = Site()
    s.building("SiteOffice", at(17, 62), size=(6, 8, 6))
    s.load("Barrel", "BarrelA", at(16, -25))
    s.load("Barrel", "BarrelB", at(20, 12))
    s.zone("SlabA", at(21, 102), "BarrelA", "Deliver the first barrel to the north slab")
    s.zone("SlabB", at(16, 150), "BarrelB", "Deliver the second barrel to the west slab")
    return level("Level8a", "Apprentice Level 7", 5, s, timed=True, rank_up=True, **TIMES["Level8a"])


@define
def level8b():
    s = Site()
    bay = at(20, 70)
    s.scaffold("Scaffold", (bay[0], bay[1] + 5.0))
    s.load("Container", "Container", at(16, -28))
    s.load("Barrel", "Barrel", at(12, 160))
    s.zone("ContainerBay", bay, "Container", "Land the container by the scaffold",
           size=(8, 3.6))
    s.zone("BarrelSlab", at(24, 200), "Barrel", "Put the barrel on the far slab")
    return level("Level8b", "Apprentice Level 8", 5, s, timed=True, **TIMES["Level8b"])


@define
def level8():
    s = Site()
    bay = at(21, -95)
    s.load("Container", "Container", at(19, 25), yaw=30)
    s.load("Pallet", "Pallet", at(14, 125))
    s.building("Store", at(20, -150), size=(6, 6, 6))
    s.rotator("BayRotator", bay)
    s.zone("ContainerBay", bay, "Container", "Lower the container into the blue bay",
           size=(7.2, 3.2), yaw=30)
    s.zone("PalletBay", at(24, 165), "Pallet", "Leave the pallet on the bay past the store")
    return level("Level8", "Apprentice Level 9", 6, s, timed=True, **TIMES["Level8"])


@define
def level7():
    s = Site()
    s.train("FreightLine", NORTH_TRACK, "Barrel", "TrainBarrel")
    s.load("Pallet", "Pallet", at(16, -150))
    s.zone("Platform", at(20, -60), "TrainBarrel", "Catch the barrel off the train")
    s.zone("PalletBay", at(22, 172), "Pallet", "Stack the pallet on the bay by the track")
    return level("Level7", "Apprentice Level 10", 6, s, timed=True, rank_up=True, **TIMES["Level7"])


# ------------------------------------------------------------------------------------ journeyperson


@define
def level9():
    s = Site()
    s.building("BlockA", at(20, 32), size=(7, 10, 7), props=[(2, -2)])
    s.building("BlockB", at(22, 152), size=(6, 12, 6), color="#7A6A5A", props=[(1.5, 1.5)])
    s.building("BlockC", at(16, -100), size=(5, 7, 5), color="#9C8A76")
    s.load("Barrel", "BarrelA", at(13, 68))
    s.load("Pallet", "Pallet", at(24, -40))
    s.load("Barrel", "BarrelB", at(26, 105))
    s.zone("WestSlab", at(14, 200), "BarrelA", "Swing a barrel past the blocks to the west")
    s.zone("SouthBay", at(24, -145), "Pallet", "Set the pallet down behind block C")
    s.zone("EastSlab", at(11, -25), "BarrelB", "Bring the far barrel in by the crane")
    return level("Level9", "Journeyperson Level 1", 6, s, timed=True, **TIMES["Level9"])


@define
def level10():
    s = Site()
    s.road_vehicle("Van", SOUTH_ROAD)
    s.road_vehicle("Pickup", WEST_ROAD, speed=0.07, color="#2E86AB")
    s.load("Barrel", "Barrel", at(18, 30))
    s.load("Pallet", "PalletA", at(24, 75))
    s.load("Pallet", "PalletB", at(22, -50))
    s.zone("CornerSlab", at(27, -135), "Barrel", "Carry the barrel over both roads")
    s.zone("NorthWestBay", at(25, 140), "PalletA", "Take a pallet over the west road")
    s.zone("EastBay", at(14, 15), "PalletB", "Bring the other pallet over the south road")
    return level("Level10", "Journeyperson Level 2", 6, s, timed=True, **TIMES["Level10"])


@define
def level11():
    s = Site()
    s.train("FreightLine", NORTH_TRACK, "Pallet", "TrainPallet")
    s.building("Tower", at(20, -40), size=(8, 10, 8), color="#6F6256")
    s.load("Barrel", "Barrel", at(18, 185))
    s.zone("TowerRoof", at(20, -40), "TrainPallet", "Lift the train's pallet onto the tower",
           size=(4, 4), roof="Tower")
    s.zone("WestSlab", at(20, -130), "Barrel", "Move the barrel to the south-west slab")
    return level("Level11", "Journeyperson Level 3", 7, s, timed=True, **TIMES["Level11"])


@define
def level18():
    s = Site()
    east, west = at(22, 40), at(22, 150)
    s.scaffold("ScaffoldEast", (east[0], east[1] + 5.0))
    s.scaffold("ScaffoldWest", (west[0], west[1] - 5.0))
    s.load("Container", "Container", at(18, -40))
    s.load("Pallet", "PalletA", at(14, -110))
    s.load("Pallet", "PalletB", at(24, -150))
    s.zone("EastBay", east, "Container", "Land the container by the east scaffold", size=(8, 3.6))
    s.zone("WestBay", west, "PalletA", "Set a pallet by the west scaffold")
    s.zone("MiddleBay", at(16, 95), "PalletB", "Put the other pallet on the middle bay")
    return level("Level18", "Journeyperson Level 4", 7, s, timed=True, **TIMES["Level18"])


@define
def level13():
    s = Site()
    bay1, bay2 = at(22, 120), at(20, -150)
    s.load("Container", "ContainerRed", at(18, -30), yaw=0)
    s.load("Container", "ContainerBlue", at(22, 45), yaw=-40)
    s.load("Barrel", "Barrel", at(12, -95))
    s.rotator("NorthRotator", bay1)
    s.rotator("SouthRotator", bay2)
    s.zone("NorthBay", bay1, "ContainerRed", "Square the red container in the north bay", size=(7.2, 3.2))
    s.zone("SouthBay", bay2, "ContainerBlue", "Square the blue container in the south bay", size=(7.2, 3.2), yaw=-40)
    s.zone("Slab", at(24, 75), "Barrel", "Put the barrel on the slab past the bays")
    return level("Level13", "Journeyperson Level 5", 7, s, timed=True, **TIMES["Level13"])


@define
def level14():
    s = Site()
    s.train("FreightLine", NORTH_TRACK, "Barrel", "TrainBarrel")
    s.road_vehicle("Van", SOUTH_ROAD)
    s.building("Office", at(19, 165), size=(6, 9, 6))
    s.load("Pallet", "Pallet", at(24, -50))
    s.load("Barrel", "Barrel", at(13, 35))
    s.zone("SouthSlab", at(24, -95), "TrainBarrel", "Take the train's barrel over the road")
    s.zone("WestBay", at(15, 130), "Pallet", "Carry the pallet over to the office")
    s.zone("YardSlab", at(25, 20), "Barrel", "Move the yard barrel out to the east slab")
    return level("Level14", "Journeyperson Level 6", 8, s, timed=True, **TIMES["Level14"])


@define
def level15():
    s = Site()
    s.building("Hall", at(16, 100), size=(6, 8, 6))
    s.load("Barrel", "FarBarrel", at(27, 10))
    s.load("Pallet", "NearPallet", at(9, -60))
    s.load("Barrel", "NearBarrel", at(9, 160))
    s.load("Pallet", "FarPallet", at(27, -120))
    s.zone("NearSlab", at(11, 40), "FarBarrel", "Reel the far barrel in beside the mast")
    s.zone("FarBay", at(27, -70), "NearPallet", "Run the near pallet out to the site's edge")
    s.zone("EdgeSlab", at(27, 170), "NearBarrel", "Take the near barrel out to the west edge")
    s.zone("InnerBay", at(10, -165), "FarPallet", "Bring the far pallet in close to the crane")
    return level("Level15", "Journeyperson Level 7", 8, s, timed=True, **TIMES["Level15"])


@define
def level16():
    s = Site()
    s.building("TowerNorth", at(20, 60), size=(8, 14, 8), color="#6B5E52", props=[(-2.5, 2.5)])
    s.building("TowerWest", at(21, 170), size=(8, 16, 8), color="#5F554C")
    s.building("TowerSouth", at(19, -80), size=(8, 12, 8), color="#7A6C5E", props=[(2.6, 2.6)])
    nx, nz = at(20, 60)
    s.load("Barrel", "RoofBarrel", (nx + 1.5, nz - 1.5), roof="TowerNorth")
    s.load("Pallet", "Pallet", at(16, 10))
    s.zone("WestRoof", at(21, 170), "RoofBarrel", "Move the barrel across to the west tower",
           size=(3.6, 3.6), roof="TowerWest")
    sx, sz = at(19, -80)
    s.zone("SouthRoof", (sx - 1.2, sz - 1.2), "Pallet", "Lift the pallet onto the south tower", size=(3.6, 3.6),
           roof="TowerSouth")
    return level("Level16", "Journeyperson Level 8", 8, s, timed=True, **TIMES["Level16"])


@define
def level17():
    s = Site()
    s.train("NorthLine", NORTH_TRACK, "Barrel", "NorthBarrel")
    s.train("SouthLine", SOUTH_TRACK, "Pallet", "SouthPallet", leg_seconds=9, wait=18)
    s.zone("EastSlab", at(20, 5), "NorthBarrel", "North train: barrel to the east slab")
    s.zone("WestBay", at(20, 175), "SouthPallet", "South train: pallet to the west bay")
    return level("Level17", "Journeyperson Level 9", 9, s, timed=True, **TIMES["Level17"])


@define
def level12():
    s = Site()
    s.road_vehicle("Van", SOUTH_ROAD)
    bay = at(22, 60)
    s.scaffold("Scaffold", (bay[0] + 6.5, bay[1]), yaw=90)
    s.building("Depot", at(21, 140), size=(7, 8, 7), props=[(2, 2)])
    dx, dz = at(21, 140)
    s.load("Barrel", "RoofBarrel", (dx - 1.5, dz - 1.5), roof="Depot")
    s.load("Container", "Container", at(25, -50))
    s.load("Pallet", "Pallet", at(15, 20))
    s.load("Barrel", "Barrel", at(24, -130))
    s.zone("ScaffoldBay", bay, "Container", "Land the container beside the scaffold", size=(8, 3.6))
    s.zone("SouthSlab", at(22, -110), "RoofBarrel", "Bring the roof barrel over the road")
    s.zone("NorthBay", at(14, 105), "Pallet", "Set the pallet down in front of the depot")
    s.zone("EastSlab", at(24, -90), "Barrel", "Move the last barrel to the south slab")
    return level("Level12", "Journeyperson Level 10", 10, s, timed=True, rank_up=True, **TIMES["Level12"])


# ------------------------------------------------------------------------------------ master


@define
def level19():
    s = Site()
    s.building("Block1", at(15, 45), size=(6, 12, 6), props=[(1.5, -1.5)])
    s.building("Block2", at(24, 80), size=(7, 15, 7), color="#6E6054")
    s.building("Block3", at(15, 130), size=(6, 10, 6), color="#8E7C69", props=[(-1.5, 1.5)])
    s.building("Block4", at(22, -100), size=(7, 13, 7), color="#7C6D5F")
    s.load("Barrel", "BarrelA", at(24, 20))
    s.load("Pallet", "PalletA", at(26, 108))
    s.load("Barrel", "BarrelB", at(14, -55))
    s.load("Pallet", "PalletB", at(24, 160))
    s.zone("SlabA", at(25, 55), "BarrelA", "Thread a barrel between the blocks")
    s.zone("BayA", at(23, -135), "PalletA", "Carry a pallet round to the south-west")
    s.zone("SlabB", at(26, -70), "BarrelB", "Take the barrel out past block four")
    s.zone("BayB", at(12, 95), "PalletB", "Set the other pallet in the courtyard")
    return level("Level19", "Master Level 1", 9, s, timed=True, **TIMES["Level19"])


@define
def level20():
    s = Site()
    s.train("NorthLine", NORTH_TRACK, "Pallet", "NorthPallet")
    s.train("SouthLine", SOUTH_TRACK, "Barrel", "SouthBarrel", leg_seconds=9, wait=16)
    s.building("Signalbox", at(16, 175), size=(5, 9, 5), color="#8A5A44")
    s.load("Barrel", "YardBarrel", at(24, 5))
    s.zone("EastBay", at(24, -8), "NorthPallet", "North train: pallet to the east bay")
    s.zone("WestSlab", at(21, 150), "SouthBarrel", "South train: barrel to the signal box")
    s.zone("FarSlab", at(24, 200), "YardBarrel", "Carry the yard barrel to the far west")
    return level("Level20", "Master Level 2", 9, s, timed=True, **TIMES["Level20"])


@define
def level21():
    s = Site()
    bay1, bay2 = at(22, 75), at(21, -120)
    s.rotator("NorthRotator", bay1)
    s.rotator("SouthRotator", bay2)
    s.scaffold("Scaffold", (bay1[0], bay1[1] + 5.0))
    s.load("Container", "ContainerA", at(18, 15), yaw=20)
    s.load("Container", "ContainerB", at(20, -45), yaw=-25)
    s.load("Pallet", "Pallet", at(14, 160))
    s.zone("NorthBay", bay1, "ContainerA", "Square a container in the scaffold bay",
           size=(7.2, 3.2), yaw=20)
    s.zone("SouthBay", bay2, "ContainerB", "Square the other in the south bay", size=(7.2, 3.2), yaw=-25)
    s.zone("WestBay", at(24, 180), "Pallet", "Leave the pallet on the west bay")
    return level("Level21", "Master Level 3", 10, s, timed=True, **TIMES["Level21"])


@define
def level22():
    s = Site()
    s.road_vehicle("Van", SOUTH_ROAD)
    s.road_vehicle("Bus", WEST_ROAD, speed=0.07, color="#D4A017")
    s.building("Offices", at(22, -60), size=(8, 10, 8), props=[(2.5, 2.5)])
    s.building("Flats", at(22, 80), size=(8, 12, 8), color="#7B6D61")
    s.load("Pallet", "Pallet", at(24, 30))
    s.load("Barrel", "Barrel", at(25, -135))
    s.load("Barrel", "BarrelYard", at(22, 150))
    ox, oz = at(22, -60)
    s.zone("OfficeRoof", (ox - 1.5, oz - 1.5), "Pallet", "Lift the pallet onto the offices' roof",
           size=(3.6, 3.6), roof="Offices")
    s.zone("FlatsRoof", at(22, 80), "Barrel", "Lift the barrel onto the flats' roof",
           size=(3.6, 3.6), roof="Flats")
    s.zone("EastSlab", at(24, 5), "BarrelYard", "Bring the yard barrel to the east slab")
    return level("Level22", "Master Level 4", 10, s, timed=True, **TIMES["Level22"])


@define
def level23():
    s = Site()
    bays = [at(23, 95), at(22, 165), at(23, -120)]
    for i, b in enumerate(bays):
        s.rotator(f"Rotator{i + 1}", b)
    s.load("Container", "ContainerRed", at(20, 10), yaw=10)
    s.load("Container", "ContainerGreen", at(18, -50), yaw=-30)
    s.load("Container", "ContainerGrey", at(22, 50), yaw=45)
    s.zone("NorthBay", bays[0], "ContainerRed", "Square the red container in the north bay", size=(7.2, 3.2), yaw=10)
    s.zone("WestBay", bays[1], "ContainerGreen", "Square the green container in the west bay", size=(7.2, 3.2),
           yaw=-30)
    s.zone("SouthBay", bays[2], "ContainerGrey", "Square the grey container in the south bay", size=(7.2, 3.2),
           yaw=45)
    return level("Level23", "Master Level 5", 10, s, timed=True, **TIMES["Level23"])


@define
def level24():
    s = Site()
    s.building("Hall", at(18, 60), size=(7, 10, 7), props=[(2, 2)])
    s.building("Store", at(18, -100), size=(6, 8, 6))
    s.load("Barrel", "Barrel1", at(14, 10))
    s.load("Barrel", "Barrel2", at(24, 100))
    s.load("Pallet", "Pallet1", at(25, -20))
    s.load("Pallet", "Pallet2", at(14, 160))
    s.load("Container", "Container", at(24, -75))
    s.zone("Slab1", at(24, 145), "Barrel1", "Swing a barrel over the hall to the west")
    s.zone("Slab2", at(12, -40), "Barrel2", "Bring the other barrel in near the crane")
    s.zone("Bay1", at(25, 30), "Pallet1", "Run a pallet up to the north-east bay")
    s.zone("Bay2", at(22, -135), "Pallet2", "Take the other pallet past the store")
    s.zone("ContainerBay", at(20, 185), "Container", "Land the container on the far bay", size=(8, 3.6))
    return level("Level24", "Master Level 6", 11, s, timed=True, **TIMES["Level24"])


@define
def level26():
    s = Site()
    s.train("FreightLine", SOUTH_TRACK, "Pallet", "TrainPallet")
    s.building("Plant", at(20, 60), size=(8, 12, 8), props=[(2.5, -2.5)])
    bay = at(20, 150)
    s.scaffold("Scaffold", (bay[0] - 5.0, bay[1]), yaw=90)
    px, pz = at(20, 60)
    s.load("Barrel", "Barrel", at(16, 10))
    s.zone("PlantRoof", (px - 1.5, pz - 1.5), "TrainPallet", "Lift the train's pallet onto the plant",
           size=(3.6, 3.6), roof="Plant")
    s.zone("ScaffoldSlab", bay, "Barrel", "Set the barrel down by the scaffold")
    return level("Level26", "Master Level 7", 11, s, timed=True, **TIMES["Level26"])


@define
def level25():
    s = Site()
    s.building("North", at(22, 90), size=(6, 10, 6))
    s.building("South", at(22, -90), size=(6, 10, 6), props=[(1.5, 1.5)])
    s.load("Barrel", "BarrelE", at(20, 0))
    s.load("Pallet", "PalletN", at(16, 60))
    s.load("Barrel", "BarrelW", at(20, 180))
    s.load("Pallet", "PalletS", at(16, -60))
    s.load("Barrel", "BarrelSW", at(24, -135))
    s.zone("WestSlab", at(14, 200), "BarrelE", "Swing the east barrel round to the west")
    s.zone("SouthBay", at(24, -40), "PalletN", "Take the north pallet to the south-east")
    s.zone("EastSlab", at(14, 25), "BarrelW", "Bring the west barrel round to the east")
    s.zone("NorthBay", at(24, 125), "PalletS", "Carry the south pallet to the north-west")
    s.zone("FarSlab", at(26, 50), "BarrelSW", "Take the last barrel to the far north-east")
    return level("Level25", "Master Level 8", 12, s, timed=True, **TIMES["Level25"])


@define
def level27():
    s = Site()
    s.building("DepotA", at(19, 80), size=(10, 9, 10), color="#76685B")
    s.building("DepotB", at(21, -110), size=(10, 11, 10), color="#6C5F53")
    s.load("Container", "ContainerA", at(18, 15))
    s.load("Container", "ContainerB", at(20, 170))
    s.load("Barrel", "Barrel", at(14, -40))
    s.zone("RoofA", at(19, 80), "ContainerA", "Land a container on depot A's roof", size=(8, 3.6), roof="DepotA")
    s.zone("RoofB", at(21, -110), "ContainerB", "Land the other on depot B's roof", size=(8, 3.6),
           roof="DepotB")
    s.zone("Slab", at(24, 130), "Barrel", "Put the barrel between the depots")
    return level("Level27", "Master Level 9", 12, s, timed=True, **TIMES["Level27"])


@define
def level28():
    s = Site()
    s.train("FreightLine", NORTH_TRACK, "Barrel", "TrainBarrel")
    s.road_vehicle("Van", SOUTH_ROAD)
    bay = at(22, 150)
    s.rotator("BayRotator", bay)
    s.scaffold("Scaffold", (bay[0], bay[1] - 5.5))
    s.building("Tower", at(22, -125), size=(7, 12, 7), props=[(2.3, 2.3)])
    tx, tz = at(22, -125)
    s.load("Container", "Container", at(18, 30), yaw=-15)
    s.load("Pallet", "Pallet", at(24, -60))
    s.load("Barrel", "Barrel", at(15, 185))
    s.zone("ContainerBay", bay, "Container", "Square the container in the blue bay", size=(7.2, 3.2),
           yaw=-15)
    s.zone("TowerRoof", (tx - 1.5, tz - 1.5), "TrainBarrel", "Lift the train's barrel onto the tower",
           size=(3.6, 3.6), roof="Tower")
    s.zone("NearBay", at(12, 60), "Pallet", "Bring the pallet back over the road")
    s.zone("LastSlab", at(24, -95), "Barrel", "Carry the last barrel to the south slab")
    return level("Level28", "Master Level 10", 14, s, timed=True, last=True, **TIMES["Level28"])


# The clocks: maxTime (the limit) and bonusTimeCutoff (finishing within it earns the time bonus),
# seconds, measured from careful, damage-free runs of each level (the autopilot's, through the
# axes and the grab button: T seconds). The bonus wants a run about that clean: T × 1.15 in the
# apprentice group, × 1.1 for journeyperson and × 1.05 for master. The limit leaves room for
# mistakes, less the further on: T × 1.8, × 1.5 and × 1.3. A train's station stop that is missed
# costs a round of the train: 40 s more on the limit (20 s on the bonus) for each train.
TIMES = {
    "Level8a": dict(max_time=300, bonus=200),
    "Level8b": dict(max_time=270, bonus=180),
    "Level8": dict(max_time=260, bonus=170),
    "Level7": dict(max_time=330, bonus=210),
    "Level9": dict(max_time=400, bonus=290),
    "Level10": dict(max_time=410, bonus=300),
    "Level11": dict(max_time=300, bonus=210),
    "Level18": dict(max_time=390, bonus=290),
    "Level13": dict(max_time=380, bonus=280),
    "Level14": dict(max_time=440, bonus=320),
    "Level15": dict(max_time=480, bonus=350),
    "Level16": dict(max_time=210, bonus=150),
    "Level17": dict(max_time=310, bonus=210),
    "Level12": dict(max_time=500, bonus=360),
    "Level19": dict(max_time=470, bonus=375),
    "Level20": dict(max_time=440, bonus=330),
    "Level21": dict(max_time=300, bonus=240),
    "Level22": dict(max_time=330, bonus=265),
    "Level23": dict(max_time=320, bonus=260),
    "Level24": dict(max_time=550, bonus=445),
    "Level26": dict(max_time=270, bonus=205),
    "Level25": dict(max_time=590, bonus=470),
    "Level27": dict(max_time=300, bonus=242),
    "Level28": dict(max_time=510, bonus=400),
}


def main(argv):
    check = "--check" in argv
    stale, problems = [], []
    for fn in LEVELS_IN_ORDER:
        lv, trouble = fn()
        problems += trouble
        text = render(lv)
        path = LEVELS / f"{lv['name']}.json"
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        elif not trouble:
            path.write_text(text)
    for p in problems:
        print(f"site check: {p}")
    if check:
        for s in stale:
            print(f"out of date: {s}")
        return 1 if stale or problems else 0
    failed = {p.split(":")[0] for p in problems}
    print(f"wrote {len(LEVELS_IN_ORDER) - len(failed)} levels to {LEVELS}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
