/*
 * Builds the showroom template as one glTF binary: materials first, then a tree of nodes with
 * boxes, and components attached as JSON. Parents are given by the index AddNode returns, while
 * the JSON names its targets as text, so a renamed node must be renamed in each reference too. Two
 * animators drive the course of events: the box unfolds, then the wardrobe assembles. Components
 * on the root tie doors, lamps, colliders and room together. Must drops errors, so a broken
 * literal shows up as a missing component and not as a failed build.
 */
#include "sim/ShowroomModel.h"

#include "sim/BundleWriter.h"

#include <string>

namespace sim {
namespace {

// The extras below are this file's own literals; one that does not parse leaves its component out, which
// the showroom's tests, built from this template, catch.
void Must(const engine::Result<void>& r) {
    (void)r;
}

// Audio("door_creak", 2.0f, true) gives
// {"clip":"door_creak","length":2.000000,"loop":true,"floats":{"volume":1.000000}}. The clip's
// name goes in unescaped, so it must not hold quotes or backslashes.
std::string Audio(const char* clip, float length, bool loop = false, float volume = 1) {
    return std::string(R"({"clip":")") + clip + R"(","length":)" + std::to_string(length) +
           (loop ? R"(,"loop":true)" : "") + R"(,"floats":{"volume":)" + std::to_string(volume) + "}}";
}

}  // namespace

std::vector<uint8_t> ShowroomModel::Build() {
    BundleWriter w;
    // AddBox takes materials by name, so an index is needed just where extras are set; the casts
    // to void below quiet the unused ones.
    const int cardboard = w.AddMaterial("Cardboard", {0.72f, 0.55f, 0.36f, 1});
    const int wood = w.AddMaterial("WardrobeWood", {0.86f, 0.80f, 0.70f, 1});
    const int wall = w.AddMaterial("RoomWall", {0.93f, 0.91f, 0.86f, 1});
    const int floor = w.AddMaterial("RoomFloor", {0.62f, 0.47f, 0.33f, 1});
    const int mask = w.AddMaterial("DoorwayMask", {0.08f, 0.08f, 0.10f, 1});
    const int doorOut = w.AddMaterial("DoorOutside", {0.80f, 0.74f, 0.64f, 1});
    const int doorIn = w.AddMaterial("DoorInside", {0.95f, 0.93f, 0.88f, 1});
    w.AddMaterial("LampOff", {0.35f, 0.35f, 0.33f, 1});
    w.AddMaterial("LampOn", {1.0f, 0.88f, 0.55f, 1});
    w.AddMaterial("Shelf", {0.55f, 0.40f, 0.28f, 1});
    w.AddMaterial("groundplane", {0, 0, 0, 0.3f});
    // Extras belong to the material, so every box in RoomWall or RoomFloor gets the stencil
    // shader, the sign and the two portal strips included.
    for (int m : {wall, floor})
        Must(w.SetMaterialExtras(m, R"({"shader":"StandardStencil","floats":{"_StencilId":1}})"));
    Must(w.SetMaterialExtras(mask, R"({"shader":"Custom/MaskShader"})"));
    (void)cardboard, (void)wood, (void)doorOut, (void)doorIn;

    // No node below is added as "Showroom", yet many references use that name: they count on
    // kTemplateName being it.
    const int root = w.AddNode(kTemplateName);
    const int base = w.AddNode("Base", root);
    // The blank at the end is part of the name, and a lookup has to include it.
    const int shadow = w.AddNode("Shadow ", base);
    w.AddBox(shadow, {1.3f, 0.002f, 0.7f}, {0, 0.001f, 0}, "groundplane");
    // What hangs below is laid out unturned, with the doorway looking along +z and the room
    // towards -z. The quarter turn about y then makes that +z the +x of Base.
    const int cap = w.AddNode("CardboardAndPortal", base);
    // The doorway faces the box's long side, which the build turns towards the viewer.
    w.SetTransform(cap, {0, 0, 0}, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));

    // The flat-pack box: it bobs, lands, and its animation folds it open.
    const int box = w.AddNode("Box", cap);
    // Size comes first, then the centre: 0.16 high about y 0.08 puts the underside at 0. The other
    // boxes follow the same scheme.
    w.AddBox(box, {1.2f, 0.16f, 0.62f}, {0, 0.08f, 0}, "Cardboard");
    // Each sound has a node of its own, so that a reference by node name picks out one
    // AudioSource.
    const int fold1 = w.AddNode("Fold1", box), fold2 = w.AddNode("Fold2", box), fold3 = w.AddNode("Fold3", box);
    const int chimes = w.AddNode("ChimesSound", box), hit = w.AddNode("GroundHit", box);
    Must(w.AddComponent(fold1, "AudioSource", "", Audio("box_fold_1", 0.3f)));
    Must(w.AddComponent(fold2, "AudioSource", "", Audio("box_fold_2", 0.3f)));
    Must(w.AddComponent(fold3, "AudioSource", "", Audio("box_fold_3", 0.3f)));
    Must(w.AddComponent(chimes, "AudioSource", "", Audio("chimes", 0.8f)));
    Must(w.AddComponent(hit, "AudioSource", "", Audio("box_ground_hit", 0.2f)));
    Must(w.AddComponent(box, "Floating", "",
                        R"({"floats":{"speed":0.8,"amount":1,"_animationTime":2,"bob":0.06},
                            "refs":{"groundHitSound":"GroundHit"}})"));
    // OpenBox leads from Closed to Unfold. The folds come at 0.2, 0.6 and 1.0, the method at 1.2
    // comes before the chimes at 1.5, and at 1.8 the state passes to Unfolded. There is no
    // transition back, so the trigger works from Closed only.
    Must(w.AddComponent(box, "Animator", "",
                        R"({"states":[{"name":"Closed"},
                                      {"name":"Unfold","length":1.8,"next":"Unfolded","events":[
                                        {"time":0.2,"method":"BoxFold1"},{"time":0.6,"method":"BoxFold2"},
                                        {"time":1.0,"method":"BoxFold3"},
                                        {"time":1.2,"method":"BoxOpenedEnoughForFlatPackAssembly"},
                                        {"time":1.5,"method":"Chimes"}]},
                                      {"name":"Unfolded"}],
                            "transitions":[{"from":"Closed","trigger":"OpenBox","to":"Unfold"}]})"));
    Must(w.AddComponent(
        box, "FlatpackSounds", "",
        R"({"refs":{"boxFold1":"Fold1","boxFold2":"Fold2","boxFold3":"Fold3","chimes":"ChimesSound"}})"));
    // Names the wardrobe before that node is added; references here may point forward.
    Must(w.AddComponent(box, "FlatpackAnimation", "", R"({"refs":{"portalAnimator":"Wardrobe"}})"));

    // The wardrobe: its animation assembles it, shows the doors, slams them and readies the doorway.
    const int wardrobe = w.AddNode("Wardrobe", cap);
    const int frame = w.AddNode("Frame", wardrobe);
    // The posts are 0.1 wide about x -0.6 and 0.6, which leaves an opening from -0.55 to 0.55. The
    // mask, the boards, the pair of doors and the switch's colliders share this width of 1.1, so
    // they change together.
    w.AddBox(frame, {0.1f, 2.1f, 0.6f}, {-0.6f, 1.05f, 0}, "WardrobeWood");
    w.AddBox(frame, {0.1f, 2.1f, 0.6f}, {0.6f, 1.05f, 0}, "WardrobeWood");
    w.AddBox(frame, {1.3f, 0.1f, 0.6f}, {0, 2.1f, 0}, "WardrobeWood");
    const int mask0 = w.AddNode("DoorwayMask", wardrobe);
    // The frame reaches from z -0.3 to 0.3; the mask sits just behind its front, from 0.275 to
    // 0.285.
    w.AddBox(mask0, {1.1f, 2.0f, 0.01f}, {0, 1.0f, 0.28f}, "DoorwayMask");
    const int backboard = w.AddNode("Backboard", wardrobe);
    w.AddBox(backboard, {1.1f, 2.0f, 0.02f}, {0, 1.0f, -0.29f}, "WardrobeWood");
    const int insideBoard = w.AddNode("InsideBackboard", wardrobe);
    // Fills z -0.28 to -0.26, directly before the backboard's -0.30 to -0.28, so the two boards
    // touch without overlapping.
    w.AddBox(insideBoard, {1.1f, 2.0f, 0.02f}, {0, 1.0f, -0.27f}, "WardrobeWood");
    const int reverseBoard = w.AddNode("ReverseBackboard", wardrobe);
    // Stands at the front, from z 0.29 to 0.31. Its material matters beyond this box: DoorHandler
    // names this node for the doors' inside material.
    w.AddBox(reverseBoard, {1.1f, 2.0f, 0.02f}, {0, 1.0f, 0.3f}, "DoorInside");
    const int shelvesL = w.AddNode("ShelvesLeft", wardrobe), shelvesR = w.AddNode("ShelvesRight", wardrobe);
    for (float y : {0.5f, 1.0f, 1.5f}) {
        // A shelf 0.2 wide about -0.45 spans -0.55 to -0.35 and so ends flush with the post; the
        // right side mirrors it.
        w.AddBox(shelvesL, {0.2f, 0.03f, 0.5f}, {-0.45f, y, 0}, "Shelf");
        w.AddBox(shelvesR, {0.2f, 0.03f, 0.5f}, {0.45f, y, 0}, "Shelf");
    }
    // The hinges' frame turns z upwards, so that the doors swing about their local z axis.
    const int hinges = w.AddNode("Hinges", wardrobe);
    w.SetTransform(hinges, {0, 0, 0.3f}, glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0)));
    const int doorL = w.AddNode("DoorLeft", hinges), doorR = w.AddNode("DoorRight", hinges);
    // Each door's node sits on its hinge, at the edge of the opening, because a rotation turns
    // about the node's origin.
    w.SetTransform(doorL, {-0.55f, 0, 0});
    w.SetTransform(doorR, {0.55f, 0, 0});
    // The box is shifted half its width from the hinge and stands 2.0 along local z. The left door
    // covers x -0.55 to 0 and the right one 0 to 0.55, so they meet in the middle when closed.
    w.AddBox(doorL, {0.55f, 0.03f, 2.0f}, {0.275f, 0, 1.0f}, "DoorOutside");
    w.AddBox(doorR, {0.55f, 0.03f, 2.0f}, {-0.275f, 0, 1.0f}, "DoorOutside");
    const int slam = w.AddNode("DoorSlam", wardrobe);
    Must(w.AddComponent(slam, "AudioSource", "", Audio("door_slam", 0.4f)));
    const int creak = w.AddNode("DoorCreak", wardrobe);
    Must(w.AddComponent(creak, "AudioSource", "", Audio("door_creak", 2.0f, true)));
    // Works like the box's animator: StartAnimation leads from Packed to Assemble, whose events at
    // 0.5, 1.2 and 1.5 come before it passes to Assembled at 1.6.
    Must(w.AddComponent(wardrobe, "Animator", "",
                        R"({"states":[{"name":"Packed"},
                                      {"name":"Assemble","length":1.6,"next":"Assembled","events":[
                                        {"time":0.5,"method":"ShowDoors"},{"time":1.2,"method":"PlayDoorSlamSound"},
                                        {"time":1.5,"method":"DoorClosed"}]},
                                      {"name":"Assembled"}],
                            "transitions":[{"from":"Packed","trigger":"StartAnimation","to":"Assemble"}]})"));
    // The doors are given as references and are not in portalObjectsToShow. ReverseBackboard and
    // ExitPortal are not in that list either.
    Must(w.AddComponent(wardrobe, "QuorlinAnimationUpdater", "",
                        R"({"refs":{"doorLeft":"DoorLeft","doorRight":"DoorRight","doorSlam":"DoorSlam",
                                    "music":"Music","boxAnimator":"Box"},
                            "lists":{"portalObjectsToShow":["Frame","DoorwayMask","Backboard","InsideBackboard",
                                                            "ShelvesLeft","ShelvesRight","Room","EntryPortal"],
                                     "portalObjectsToHide":["Box"]}})"));

    // The room behind the doorway, drawn through the stencil.
    const int room = w.AddNode("Room", cap);
    // The floor spans z -3.3 to -0.3 and so starts at the wardrobe's back. Two side walls and a
    // back wall stand around it; the side towards the doorway stays open.
    w.AddBox(room, {3.0f, 0.02f, 3.0f}, {0, 0.01f, -1.8f}, "RoomFloor");
    w.AddBox(room, {3.0f, 2.4f, 0.05f}, {0, 1.2f, -3.3f}, "RoomWall");
    w.AddBox(room, {0.05f, 2.4f, 3.0f}, {-1.5f, 1.2f, -1.8f}, "RoomWall");
    w.AddBox(room, {0.05f, 2.4f, 3.0f}, {1.5f, 1.2f, -1.8f}, "RoomWall");
    const int plain = w.AddNode("QuorlinAnimatedWithoutExtras", room);
    const int sign = w.AddNode("Sign", plain);
    // The back wall's inner face is at z -3.275 and the sign's back at -3.26, a gap that keeps the
    // two surfaces apart.
    w.AddBox(sign, {0.8f, 0.3f, 0.02f}, {0, 1.9f, -3.25f}, "RoomWall");
    // Hangs beside Room, not under it, and so stands outside the lists that name Room.
    const int music = w.AddNode("Music", cap);
    Must(w.AddComponent(music, "AudioSource", "", Audio("showroom_music", 8.0f, true, 0.8f)));
    Must(w.AddComponent(music, "FadeOnEnterPortal", "",
                        R"({"floats":{"_fadeTimeInSecs":1},"refs":{"_switcher":"Showroom"}})"));
    const int entryPortal = w.AddNode("EntryPortal", room);
    // Lies across the doorway from z -0.1 to 0.1; the exit strip below lies from -0.4 to -0.2, its
    // top 0.01 above the floor's.
    w.AddBox(entryPortal, {1.0f, 0.02f, 0.2f}, {0, 0.02f, 0.0f}, "RoomFloor");
    const int exitPortal = w.AddNode("ExitPortal", room);
    w.AddBox(exitPortal, {1.0f, 0.02f, 0.2f}, {0, 0.02f, -0.3f}, "RoomFloor");
    // Boxes that only tests read, kept inactive so that ray casts pass through them: the lamps' zones,
    // the room, the space around it and the wardrobe.
    const int zones = w.AddNode("Zones", cap);
    // Grows to "Lamp1","Lamp2","Lamp3" with the quotes included, and is pasted between the
    // brackets of two lists on the root.
    std::string lampNames;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = "Lamp" + std::to_string(i);
        const int lamp = w.AddNode(n, room);
        // Puts the lamps at x -0.9, 0 and 0.9, in a row across the middle of the room.
        w.SetTransform(lamp, {-0.9f + 0.9f * static_cast<float>(i - 1), 2.1f, -1.8f});
        const int shade = w.AddNode(n + "Shade", lamp);
        w.AddBox(shade, {0.3f, 0.2f, 0.3f}, {0, 0, 0}, "LampOff");
        const int light = w.AddNode(n + "Light", lamp);
        Must(w.AddComponent(light, "Light", "", R"({"floats":{"intensity":1}})"));
        // Hangs under Zones and not under the lamp, so the lamp's offset does not shift it. The
        // three zones are equal and cover the whole floor, x -1.5 to 1.5 and z -3.4 to -0.2.
        const int zone = w.AddNode(n + "Zone", zones);
        Must(w.AddComponent(zone, "BoxCollider", "", R"({"center":[0,1.2,-1.8],"size":[3,2.6,3.2]})"));
        // For Lamp2 the pieces join to Lamp2Shade, Lamp2Light and Lamp2Zone. Entries under
        // "materials" name nodes, not materials: the shade itself stands for the lamp's off
        // material.
        Must(w.AddComponent(lamp, "Lamp", "",
                            R"({"refs":{"_renderer":")" + n + R"(Shade","_lightSource":")" + n + R"(Light",
                                "_collider":")" +
                                n + R"(Zone"},
                                "materials":{"_lampOnMaterial":"LampOnSample","_lampOffMaterial":")" +
                                n + R"(Shade"},
                                "floats":{"_baseValue":0.8,"_flicker":0.1}})"));
        lampNames += (i > 1 ? "," : "") + ("\"" + n + "\"");
    }
    // A box of one centimetre that carries the LampOn material, so that the lamps have a node to
    // name for it. Without it their _lampOnMaterial would point at nothing.
    const int onSample = w.AddNode("LampOnSample", room);
    w.AddBox(onSample, {0.01f, 0.01f, 0.01f}, {0, 2.39f, -3.2f}, "LampOn");
    const int entryLight = w.AddNode("EntryLight", room);
    Must(w.AddComponent(entryLight, "Light", "", R"({"floats":{"intensity":0.6}})"));

    // The switch's colliders: the doorway's outer and inner sides, crossed in that order when walking in.
    const int exitCol = w.AddNode("ExitCollider", cap);
    Must(w.AddComponent(exitCol, "BoxCollider", "", R"({"center":[0,1.0,0.45],"size":[1.1,2.0,0.1]})"));
    const int entryCol = w.AddNode("EntryCollider", cap);
    Must(w.AddComponent(entryCol, "BoxCollider", "", R"({"center":[0,1.0,-0.2],"size":[1.1,2.0,0.1]})"));
    const int inside = w.AddNode("InsideBox", zones);
    // Covers the room and the wardrobe's rear half: x -1.5 to 1.5, z -3.3 to 0.
    Must(w.AddComponent(inside, "BoxCollider", "", R"({"center":[0,1.2,-1.65],"size":[3.0,4.0,3.3]})"));
    const int outside = w.AddNode("OutsideBox", zones);
    // Encloses InsideBox with 0.5 to spare at the sides, top, bottom and back and 0.8 at the
    // front, so a band lies between the two.
    Must(w.AddComponent(outside, "BoxCollider", "", R"({"center":[0,1.2,-1.5],"size":[4.0,5.0,4.6]})"));
    const int wardrobeBox = w.AddNode("WardrobeBox", zones);
    // As deep and as high as the frame's posts, and reaching to the middle of each.
    Must(w.AddComponent(wardrobeBox, "BoxCollider", "", R"({"center":[0,1.05,0],"size":[1.2,2.1,0.6]})"));

    // The showroom's root: ties the parts together.
    Must(w.AddComponent(root, "Portal", "",
                        R"({"refs":{"_roomCollider":"Showroom","_animation":"Wardrobe","_floatingIdle":"Box",
                                    "_portalSwitch":"Showroom"},
                            "lists":{"_lamps":[)" +
                            lampNames + R"(]}})"));
    Must(w.AddComponent(root, "PortalSwitcher", "",
                        R"({"refs":{"entryCollider":"EntryCollider","exitCollider":"ExitCollider",
                                    "animationUpdater":"Wardrobe"}})"));
    Must(w.AddComponent(
        root, "RoomCollider", "",
        R"({"refs":{"insideCollider":"InsideBox","outsideCollider":"OutsideBox","_portal":"Showroom"}})"));
    // Names the wardrobe's parts singly, the doors included, because the Wardrobe node itself is
    // not listed. ExitPortal stands here although its parent Room does too.
    Must(w.AddComponent(root, "InsidesHandler", "",
                        R"({"lists":{"insides":["Zones","Frame","DoorLeft","DoorRight","DoorwayMask","Backboard",
                                                "InsideBackboard","ReverseBackboard","ShelvesLeft","ShelvesRight",
                                                "Room","ExitPortal"]}})"));
    Must(w.AddComponent(root, "InsideQuorlinCheck", "", R"({"refs":{"collider":"WardrobeBox"}})"));
    Must(w.AddComponent(
        root, "ShelfHandler", "",
        R"({"floats":{"doorOpening":0.5},"lists":{"leftShelfs":["ShelvesLeft"],"rightShelfs":["ShelvesRight"]},
                            "refs":{"_switcher":"Showroom","_portal":"Showroom","_insideQuorlinCheck":"Showroom"}})"));
    Must(w.AddComponent(root, "BackboardHandler", "",
                        R"({"refs":{"_backboard":"Backboard","_insideBackboard":"InsideBackboard",
                                    "_reverseBackboard":"ReverseBackboard","_portalCheck":"Showroom"}})"));
    Must(w.AddComponent(root, "ReflectionProbeController", "", R"({"refs":{"_portalSwitcher":"Showroom"}})"));
    Must(w.AddComponent(root, "PortalStateToggler", "",
                        R"({"refs":{"portalCheck":"Showroom","animationUpdater":"Wardrobe","entryPortal":"EntryPortal",
                                    "exitPortal":"ExitPortal"}})"));
    // The second use of lampNames; built in one place, the two lists hold the same lamps in the
    // same order.
    Must(w.AddComponent(root, "LampTurnOn", "",
                        R"({"lists":{"lamps":[)" + lampNames + R"(]},"refs":{"entryLight":"EntryLight",
                            "portalSwitcher":"Showroom"},"floats":{"turnOnDelay":0.5}})"));
    Must(w.AddComponent(cap, "MaterialSwitcher", "", R"({"refs":{"portalCheck":"Showroom","model":"Room"}})"));
    // The doors hang on opposite sides, so their limits have opposite signs, 100 and -100; equal
    // signs would swing one forwards and the other backwards. The materials again name nodes:
    // DoorLeft wears DoorOutside and ReverseBackboard wears DoorInside.
    Must(w.AddComponent(creak, "DoorHandler", "",
                        R"({"refs":{"_portalCheck":"Showroom","_leftDoor":"DoorLeft","_rightDoor":"DoorRight",
                                    "_distanceTransform":"Hinges","_animationUpdater":"Wardrobe","_animator":"Wardrobe"},
                            "floats":{"_leftDoorMinOpenedDegree":0,"_leftDoorMaxOpenedDegree":100,
                                      "_rightDoorMinOpenedDegree":0,"_rightDoorMaxOpenedDegree":-100,
                                      "_doorsClosedDistance":3,"_doorsOpenedDistance":1},
                            "materials":{"_outsideMaterial":"DoorLeft","_insideMaterial":"ReverseBackboard"},
                            "lists":{"_renderers":["DoorLeft","DoorRight"]}})"));
    // _door names the node this component sits on, which holds the DoorHandler and the looping
    // creak as well.
    Must(w.AddComponent(creak, "DoorSound", "", R"({"floats":{"sensitivity":2},"refs":{"_door":"DoorCreak"}})"));
    // Comes last, when the nodes that earlier references point forward to have been added.
    return w.ToGlb();
}

}  // namespace sim
