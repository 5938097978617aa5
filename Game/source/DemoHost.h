#pragma once

// What the demo recorder and player ask of the game they run in. The game hands itself to the
// demo's calls; the demo knows nothing else of it.
class DemoHost {
 public:
  // The running map's name; empty when no map runs.
  virtual const char* MapName() const = 0;
  // The font of the game's text.
  virtual int Font() const = 0;
  // Gives the demo a fresh client on the map it was recorded on: on the running map the client
  // starts over; any other map takes the running one's place, without a server. False when
  // that map cannot be loaded, which leaves no map running.
  virtual bool StartDemoMap(const char* name) = 0;
  // Initialises the client library again, when it is bound.
  virtual void RestartClient() = 0;
  // Runs the command at the end of the frame; args may be null.
  virtual void QueueCommand(const char* name, const char* args) = 0;

 protected:
  ~DemoHost() = default;
};
