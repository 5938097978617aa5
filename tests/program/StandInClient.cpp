// A stand-in for the client library, for running a map before the real one exists: each
// frame it renders the view from the map's first player start (the last in the map's text),
// eye height above it, facing the start's way and turned up a little so that a sky overhead
// shows in the top of the picture.
#include <new>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ModuleImport.h"
#include "Common/TesIClient.h"
#include "Common/TesIGame.h"
#include "Common/TesIVarSystem.h"
#include "Common/ViewSetup.h"

#define CLIENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const int kMaxEntities = 2016;
const float kEyeHeight = 26.0f;
const float kPitch = 20.0f;  // degrees, looking up
// A map's "angle" counts from the x axis, the view's yaw from the y axis.
const float kYawOfAngle = -90.0f;

class StandInClient final : public TesIClient {
 public:
  explicit StandInClient(const ModuleImport& import) : import(import) {}

  int32_t GetVersion() override { return 0x00000001; }
  void Init(bool) override { FindStart(); }
  void Shutdown() override {}
  void Frame(int32_t) override {
    ViewSetup view;
    view.x = 0;
    view.y = 0;
    view.width = static_cast<float>(import.vars->GetInt("v_width"));
    view.height = static_cast<float>(import.vars->GetInt("v_height"));
    view.fov = 90.0f;
    view.aspect = view.height > 0 ? view.width / view.height : 1.0f;
    view.origin = {origin.x, origin.y, origin.z + kEyeHeight};
    view.angles = {kPitch, yaw, 0.0f};
    import.game->RenderView(&view);
  }

 private:
  void FindStart() {
    std::vector<EntityRecord> entities(kMaxEntities);
    int count = 0;
    import.game->GetMapEntities(entities.data(), &count);
    for (int i = 0; i < count && i < kMaxEntities; ++i) {
      const EntityRecord& e = entities[static_cast<size_t>(i)];
      if (e.type == TES_ET_PLAYER_START || e.type == TES_ET_PLAYER_DEATHMATCH) {
        origin = e.origin;
        yaw = e.angles.y + kYawOfAngle;
        return;
      }
    }
  }

  ModuleImport import;
  Vec3 origin = {0.0f, 0.0f, 0.0f};
  float yaw = 0.0f;
};

StandInClient* made = nullptr;

}  // namespace

CLIENT_EXPORT void CreateClient(TesIClient** client, const ModuleImport* import) {
  if (made == nullptr && import != nullptr) made = new (std::nothrow) StandInClient(*import);
  *client = made;
}

CLIENT_EXPORT void DeleteClient(TesIClient* client) {
  if (client != made) return;
  delete made;
  made = nullptr;
}
