#pragma once

struct EntityRecord;
struct ServerClient;

// One move of a player by the command in cl.cmd: view angles, walking, jumping, stepping,
// swimming or flying against the world's traces, ground and water contact, and the events
// of the move. Writes cl.ps, then publishes the entity's origin and angles and links it.
void PlayerMove(ServerClient& cl, EntityRecord& ent);
