/*
 * Runs a queue of four OpenAL buffers on one source. Start fills and queues them through Queue;
 * each Update takes back the ones the source has played and passes them to Queue again. Once Queue
 * sets drained, nothing more is queued, and Active then follows the source's state.
 */
#include "Platform/SoundStream.h"

#include <AL/al.h>

SoundStream::SoundStream(unsigned source, std::unique_ptr<SoundDecoder> decoder, bool loop)
    : source(source), decoder(std::move(decoder)), loop(loop), drained(false), made(false), buffers{} {
  alGetError();
  alGenBuffers(kBuffers, buffers);
  made = alGetError() == AL_NO_ERROR;
}

SoundStream::~SoundStream() {
  // A buffer still attached to a source cannot be deleted, so the source is stopped and emptied
  // first.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alDeleteBuffers(kBuffers, buffers);
}

bool SoundStream::Start() {
  if (!made) return false;
  alSourcei(source, AL_BUFFER, 0);
  // Looping is done by rewinding the decoder, since a looping source never reports its buffers as
  // processed.
  alSourcei(source, AL_LOOPING, AL_FALSE);
  int queued = 0;
  for (unsigned buffer : buffers) {
    if (!Queue(buffer)) break;
    ++queued;
  }
  if (queued == 0) return false;
  alSourcePlay(source);
  return alGetError() == AL_NO_ERROR;
}

bool SoundStream::Queue(unsigned buffer) {
  if (drained) return false;
  const size_t channels = static_cast<size_t>(decoder->Channels());
  piece.resize(kBufferFrames * channels);
  size_t frames = 0;
  bool rewound = false;
  // A looping sound of 10000 frames fills its first piece with 10000 frames and 6384 more from its
  // start.
  while (frames < kBufferFrames) {
    const size_t got = decoder->Read(piece.data() + frames * channels, kBufferFrames - frames);
    frames += got;
    if (got > 0) rewound = false;
    if (frames == kBufferFrames) break;
    // The end: a looping sound goes on from its start, unless its start gives nothing.
    if (!loop || rewound || !decoder->Rewind()) {
      drained = true;
      break;
    }
    rewound = true;
  }
  if (frames == 0) return false;
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, piece.data(), static_cast<ALsizei>(frames * channels * sizeof(int16_t)),
               decoder->Rate());
  alSourceQueueBuffers(source, 1, &buffer);
  return true;
}

void SoundStream::Update() {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    // After the end this queues nothing, so the queue runs empty and the source is not restarted
    // below.
    Queue(buffer);
  }
  ALint queued = 0;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (queued > 0 && state != AL_PLAYING) alSourcePlay(source);
}

bool SoundStream::Active() const {
  if (!drained) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}
