/*
 * Sorts the objects of an expanded tree into what matters for riding the slope: hazards, barriers,
 * ramps, grounds, pickups and the goal, along with the grown footprints that FairLine takes as
 * blockers. The constructor first runs AddMoving for moving obstacles, which turns their motion
 * into fixed footprints and notes which hazards belong to them. The second pass then places
 * everything active and relies on those notes to avoid blocking a moving hazard's resting place as
 * well.
 */
#include "contentcheck/SlopeLayout.h"

#include <algorithm>
#include <cmath>

#include "contentcheck/FairnessFigures.h"

namespace contentcheck {

using nlohmann::json;

namespace {

glm::vec3 Vec(const json& fields, const char* key, glm::vec3 fallback) {
    if (!fields.is_object()) return fallback;
    const auto it = fields.find(key);
    if (it == fields.end() || !it->is_array() || it->size() != 3) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

float Num(const json& fields, const char* key, float fallback) {
    if (!fields.is_object()) return fallback;
    const auto it = fields.find(key);
    return it != fields.end() && it->is_number() ? it->get<float>() : fallback;
}

bool Flag(const json& fields, const char* key) {
    if (!fields.is_object()) return false;
    const auto it = fields.find(key);
    return it != fields.end() && it->is_boolean() && it->get<bool>();
}

// The world box of a box collider, or of a sphere's bounding cube.
bool ColliderBox(const PlacedObject& o, bool wantTrigger, SlopeLayout::Box& out) {
    // The first collider of a known type with the wanted trigger state decides and later ones are
    // not merged in. Without one, out is left untouched.
    for (const json& c : o.components) {
        const std::string type = c.value("type", "");
        const json& f = FieldsOf(&c);
        if (Flag(f, "isTrigger") != wantTrigger) continue;
        glm::vec3 centre = Vec(f, "center", glm::vec3(0.0f)), half(0.5f);
        if (type == "BoxCollider") half = Vec(f, "size", glm::vec3(1.0f)) * 0.5f;
        else if (type == "SphereCollider") half = glm::vec3(Num(f, "radius", 0.5f));
        else if (type == "MeshCollider") half = Vec(f, "size", glm::vec3(1.0f)) * 0.5f;
        else continue;
        glm::vec3 lo(1e9f), hi(-1e9f);
        // The three bits of i pick the sign on each axis, giving all eight corners. The result is
        // the upright box around them, so a turned collider gets a larger one: a 1 × 1 footprint
        // turned by 45 degrees becomes about 1.41 wide.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner = centre + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
            const glm::vec3 w = glm::vec3(o.world * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        out = {lo, hi, o.path};
        return true;
    }
    return false;
}

bool IsPickup(const PlacedObject& o) {
    return o.Component("Collectable") || o.HasComponentEnding("Powerup") || o.HasComponentEnding("PowerUp") ||
           o.Component("CoinMagnet");
}

// An object counts as under itself, so a hazard on the obstacle's own root is found too. The walk
// ends at parent -1.
bool Under(const std::vector<PlacedObject>& objects, int index, int ancestor) {
    for (int i = index; i >= 0; i = objects[std::size_t(i)].parent)
        if (i == ancestor) return true;
    return false;
}

// Sideways the box grows by 0.35 + 0.9 = 1.25, along the slope only by the rider's 0.35. A hazard
// from x 1 to 2 blocks from -0.25 to 3.25.
FairLine::Blocker Grown(const SlopeLayout::Box& b) {
    const float side = FairnessFigures::riderHalfWidth + FairnessFigures::clearance;
    const float depth = FairnessFigures::riderHalfWidth;
    return {b.min.x - side, b.max.x + side, b.min.z - depth, b.max.z + depth, false, b.name};
}

}  // namespace

bool SlopeLayout::Box::Contains(glm::vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

SlopeLayout::SlopeLayout(const ContentTree& tree, float baseSpeed, float topSpeed) {
    const auto& objects = tree.objects();
    // Must come before the main pass, which reads _movingHazards.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].active && objects[i].Component("MovingObstacle")) AddMoving(tree, int(i), baseSpeed, topSpeed);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const PlacedObject& o = objects[i];
        if (!o.active) continue;
        Box box;
        if (o.Component("Hazard") && ColliderBox(o, true, box)) {
            hazards.push_back(box);
            // A moving hazard keeps its resting box in hazards, but its blockers come from
            // AddMoving alone.
            if (std::find(_movingHazards.begin(), _movingHazards.end(), int(i)) == _movingHazards.end()) blockers.push_back(Grown(box));
        } else if (o.layer == "Obstacles" && ColliderBox(o, false, box)) {
            hazards.push_back(box);
            blockers.push_back(Grown(box));
        }
        if (o.layer == "Barrier" && ColliderBox(o, false, box)) {
            barriers.push_back(box);
            blockers.push_back(Grown(box));
        }
        if (o.layer == "Ground") {
            // The box is lengthened by the flight of 8, so a ramp from z 20 to 24 lifts the rider
            // until 32. A ramp is not listed among the grounds.
            if (const json* mesh = o.Component("MeshCollider"); mesh && FieldsOf(mesh).value("shape", "") == "Ramp") {
                if (ColliderBox(o, false, box)) ramps.push_back({box.min.x, box.max.x, box.min.z, box.max.z + FairnessFigures::rampFlight});
            } else if (o.Component("BoxCollider") && ColliderBox(o, false, box)) {
                grounds.push_back(box);
            }
        }
        if (IsPickup(o)) {
            const json* sphere = o.Component("SphereCollider");
            // Without a sphere the fields are empty and the centre falls back to zero, which is
            // the object's own position.
            const glm::vec3 centre = Vec(FieldsOf(sphere), "center", glm::vec3(0.0f));
            pickups.push_back({glm::vec3(o.world * glm::vec4(centre, 1.0f)), o.path});
        }
        if (o.Component("Goal") || o.HasComponentEnding("Goal")) {
            hasGoal = true;
            goal = o.Position();
        }
    }
}

void SlopeLayout::AddMoving(const ContentTree& tree, int obstacle, float baseSpeed, float topSpeed) {
    const auto& objects = tree.objects();
    const PlacedObject& o = objects[std::size_t(obstacle)];
    const json& f = FieldsOf(o.Component("MovingObstacle"));
    // The type may be a name or an index into the table below. A missing or out-of-range one stays
    // FORWARD, while an unknown name ends in the last branch and is treated as standing still.
    std::string type = "FORWARD";
    if (f.contains("obstacleType")) {
        const json& t = f["obstacleType"];
        static const char* names[] = {"FORWARD", "SIDETOSIDE", "DROP", "ROTATE"};
        if (t.is_string()) type = t.get<std::string>();
        else if (t.is_number_integer() && t.get<int>() >= 0 && t.get<int>() < 4) type = names[t.get<int>()];
    }
    // Gathers the trigger boxes in the obstacle's subtree. With none there is nothing to hit, so
    // no blocker is made and no reveal is judged.
    std::vector<Box> parts;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Box box;
        if (objects[i].active || Under(objects, int(i), obstacle))
            if (Under(objects, int(i), obstacle) && objects[i].Component("Hazard") && ColliderBox(objects[i], true, box)) {
                parts.push_back(box);
                _movingHazards.push_back(int(i));
            }
    }
    if (parts.empty()) return;
    // The spawn trigger that reveals it, if any: where the rider is when it appears.
    bool revealed = false;
    float revealZ = 0.0f;
    for (const PlacedObject& t : objects) {
        const json* trigger = t.Component("SpawnTrigger");
        if (!trigger || !FieldsOf(trigger).contains("_objectToEnable")) continue;
        const json& ref = FieldsOf(trigger)["_objectToEnable"];
        const std::string id = ref.is_string() ? ref.get<std::string>() : ref.is_object() ? ref.value("object", "") : "";
        // Ids are only unique within one file, and a template placed twice repeats them, so the
        // trigger must also come from the file in which the obstacle's id has meaning.
        if (id.empty() || id != o.id || o.idScope != t.fileRoot) continue;
        revealed = true;
        revealZ = t.Position().z;
    }
    std::vector<FairLine::Blocker> met;
    // The obstacle comes towards the rider at u while the rider advances at v, so they meet after
    // the share v / (v + u) of the distance. With both at 10 and a hazard centred at z 40,
    // starting from 0, that is z 20; a depth of 4 shrinks to 2 because both move during the pass.
    // The meeting place shifts with the level speed, so base and top speed each add a footprint.
    if (type == "FORWARD") {
        const float u = std::max(0.0f, Num(f, "_obstacleMoveSpeed", 0.0f));
        const float from = revealed ? revealZ : 0.0f;
        for (const float v : {baseSpeed, topSpeed}) {
            const float share = v / std::max(0.1f, v + u);
            for (Box b : parts) {
                const float zc = 0.5f * (b.min.z + b.max.z), hz = 0.5f * (b.max.z - b.min.z);
                const float meet = from + (zc - from) * share;
                b.min.z = meet - hz * share;
                b.max.z = meet + hz * share;
                met.push_back(Grown(b));
            }
        }
    } else if (type == "SIDETOSIDE") {
        const float left = Num(f, "_leftBound", 0.0f), right = Num(f, "_rightBound", 0.0f);
        for (Box b : parts) {
            const float half = 0.5f * (b.max.x - b.min.x);
            // The whole sweep counts as blocked, whatever the timing. Bounds of -3 and 3 with a
            // half width of 0.5 give -3.5 to 3.5 before growing. Bounds that span nothing leave
            // the resting box.
            if (right > left) {
                b.min.x = std::min(b.min.x, left - half);
                b.max.x = std::max(b.max.x, right + half);
            }
            met.push_back(Grown(b));
        }
    } else if (type == "ROTATE") {
        // A disc around the pivot covers every angle. A 2 × 2 part centred 3 away reaches 3 +
        // 1.41, and the rider's margin of 1.25 makes 5.66. The box must stay square, since Covers
        // takes the radius from its width.
        const glm::vec3 centre = o.Position();
        float radius = 0.0f;
        for (const Box& b : parts) {
            const glm::vec2 c(0.5f * (b.min.x + b.max.x) - centre.x, 0.5f * (b.min.z + b.max.z) - centre.z);
            const glm::vec2 half(0.5f * (b.max.x - b.min.x), 0.5f * (b.max.z - b.min.z));
            radius = std::max(radius, glm::length(c) + glm::length(half));
        }
        radius += FairnessFigures::riderHalfWidth + FairnessFigures::clearance;
        met.push_back({centre.x - radius, centre.x + radius, centre.z - radius, centre.z + radius, true, o.path});
    } else {  // DROP: it lands where it stands
        for (const Box& b : parts) met.push_back(Grown(b));
    }
    // What a trigger reveals must be met at least 20 × 0.4 = 8 beyond it. Grown moved the near
    // edge by the rider's half width, which is added back here. Revealed at z 30 with its edge at
    // 36, a hazard leaves 6 and is listed as late.
    if (revealed) {
        float nearest = 1e9f;
        for (const FairLine::Blocker& b : met) nearest = std::min(nearest, b.zMin + FairnessFigures::riderHalfWidth);
        if (nearest - revealZ < FairnessFigures::reactionDistance) lateReveals.push_back({o.path, o.Position(), nearest - revealZ});
    }
    for (FairLine::Blocker& b : met) {
        // Blockers carry the obstacle's path instead of the part's, so a blocked line names the
        // object that moves.
        b.name = o.path;
        blockers.push_back(b);
    }
}

}  // namespace contentcheck
