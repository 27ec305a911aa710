// Prints the tables of the castle scene's README (Resources/_Scenes/README.md) from the scene
// itself, run by hand after the castle changes: per item its place, kind, styles or stages and their
// names, cameraPositon, world position and the camera position and size a camera part frames it
// with; per room the characters' floor under it on the x/z plane.
//   castle_table > table.md
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CastleRun.h"
#include "GameRun.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "host/components.h"
#include "host/resources.h"

namespace {

std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", std::fabs(v) < 0.005f ? 0.0f : v);
    return b;
}
std::string Vec(host::Vec3 v) { return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")"; }

// Where the ray of the castle camera through a screen point meets the characters' floor (y = 0).
host::Vec3 OnFloor(const host::Camera& cam, host::Vec3 screen) {
    const host::Vec3 a = cam.ScreenToWorld({screen.x, screen.y, 0});
    const host::Vec3 b = cam.ScreenToWorld({screen.x, screen.y, 1});
    const host::Vec3 d = b - a;
    const float t = std::fabs(d.y) < 1e-6f ? 0 : -a.y / d.y;
    return a + d * t;
}

int Print() {
    bench::DataFolder folder;
    if (!folder.ok() || !castle_run::EnterCastle(folder.path(), false)) return 1;
    std::map<std::string, std::string> english;
    if (auto words = host::Resources::LoadJson("Config/Language/LanguageConfig"))
        for (const auto& row : (*words)["data"]) english[row.value("Key", "")] = row.value("EN", "");
    std::map<std::pair<int, int>, std::string> names;
    if (auto rows = host::Resources::LoadJson("Config/Plot/ItemAniConfig"))
        for (const auto& row : (*rows)["data"]) names[{row.value("RoomID", -1), row.value("ItemID", -1)}] = row.value("ImageName", "");
    fh::CameraControl* facade = fh::CameraControl::Instance();
    fh::Camera3DManager* camera = facade->camera3D.get();
    fh::CameraMoveLimitManager* limits = fh::CameraMoveLimitManager::Instance();
    const float size = camera->cam->orthographicSize;

    std::printf("| Room | Item | Object | Kind | Styles / stages (names) | cameraPositon | World position | Camera (size %s) |\n",
                Num(size).c_str());
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const auto& p : castle_tour::Places()) {
        fh::ItemAnim* item = castle_tour::ItemAt(p);
        std::string styles;
        const std::string list = names[{p.room, p.item}];
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find(';', at), list.size());
            const std::string key = list.substr(at, end - at);
            if (!styles.empty()) styles += ", ";
            styles += english.count(key) && !english[key].empty() ? english[key] : key;
            at = end + 1;
        }
        const auto stages = castle_tour::Stages(*item);
        if (stages.size() > 1 || stages.front() != 0) {
            styles += " (build stages";
            for (int s : stages) styles += " " + std::to_string(s);
            styles += ")";
        }
        // The camera a build move would rest at: the item at the land marker's screen place, kept
        // inside the castle's edges.
        host::Vec3 cam = item->object().position() - facade->landScreenPivotPos + camera->camStartPosition;
        if (limits) cam = limits->ClampToLimits(cam);
        std::printf("| %d | %d | %s | `%s` | %s | %d | %s | %s |\n", p.room, p.item, p.path.c_str(), item->TypeName().c_str(),
                    styles.c_str(), item->cameraPositon, Vec(item->object().position()).c_str(), Vec(cam).c_str());
    }
    std::printf("\n| Room | Drawn at | Floor on the x/z plane: x from .. to, z from .. to (corners) |\n|---|---|---|\n");
    fh::CastleManager* castle = fh::CastleManager::Instance();
    for (int r = 0; r < static_cast<int>(castle->rooms.size()); ++r) {
        host::Object& room = castle->GetRoom(r)->object();
        const host::Sprite* picture = room.Get<host::Sprite>();
        if (!picture) continue;
        const host::Vec3 c = room.position();
        const float hw = picture->size.x / 2, hh = picture->size.y / 2;
        auto at = [&](float x, float y) { return room.TransformPoint({x, y, 0}); };
        // The lower half of the room's picture is its drawn floor.
        std::string corners;
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (host::Vec3 corner : {at(-hw, 0), at(hw, 0), at(hw, -hh), at(-hw, -hh)}) {
            const host::Vec3 f = OnFloor(*camera->cam, camera->cam->WorldToScreen(corner));
            x0 = std::min(x0, f.x), x1 = std::max(x1, f.x), z0 = std::min(z0, f.z), z1 = std::max(z1, f.z);
            corners += (corners.empty() ? "" : " ") + Vec(f);
        }
        std::printf("| %d %s | %s | x %s .. %s, z %s .. %s (%s) |\n", r, room.name.c_str(), Vec(c).c_str(), Num(x0).c_str(),
                    Num(x1).c_str(), Num(z0).c_str(), Num(z1).c_str(), corners.c_str());
    }
    castle_run::Leave();
    return 0;
}

}  // namespace

int main() { return Print(); }
