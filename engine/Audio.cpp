/*
 * Turns playback requests into log records and end times; no sound is produced. A play call checks
 * its clip and the source's state, works out when the voice will end on unscaled time, then goes
 * through Record, which appends to the log and raises the event. isPlaying later only compares the
 * stored end times with now. Clip lengths come from the WAVE chunks that FromBytes walks. The log
 * and its event form one shared state, which State renews when the main thread's context changes.
 */
#include "engine/Audio.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {
namespace {

struct AudioState {
    std::weak_ptr<SyncContext> owner;
    std::vector<AudioRecord> records;
    std::unique_ptr<Event<void(const AudioRecord&)>> onRecord = std::make_unique<Event<void(const AudioRecord&)>>();
};

// The log belongs to the running engine, so each run and each test starts with an empty one.
AudioState& State() {
    static AudioState state;
    auto context = MainThread::Current();
    // The owner is held weakly, so the log never keeps a finished run alive; once that run is
    // gone, lock() gives null and no longer matches a new context. The event is replaced too,
    // which drops the old run's handlers, so a reference from OnRecord must not be kept across
    // runs.
    if (state.owner.lock() != context) {
        state.records.clear();
        state.onRecord = std::make_unique<Event<void(const AudioRecord&)>>();
        state.owner = context;
    }
    return state;
}

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian; the caller checks that four bytes are there. The top byte is widened to
    // unsigned first, because shifting it as an int could run into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::string AudioClip::SilentWave(double seconds, uint32_t frequency, uint16_t channels) {
    // Truncates to whole frames before multiplying, so the data never ends inside a sample: 0.5 s
    // at 8000 Hz mono is 4000 frames, 8000 bytes.
    uint32_t bytes = static_cast<uint32_t>(seconds * frequency) * 2 * channels;
    std::string out;
    auto le = [&out](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data header, then the samples.
    le(36 + bytes, 4);
    out += "WAVEfmt ";
    le(16, 4);
    le(1, 2);  // PCM
    le(channels, 2);
    le(frequency, 4);
    le(frequency * 2 * channels, 4);
    le(2 * channels, 2);
    le(16, 2);
    out += "data";
    le(bytes, 4);
    out.append(bytes, '\0');
    return out;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, const std::vector<uint8_t>& bytes) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // Other formats still give a named clip, so playing it is recorded, but with length 0 its
    // voice ends at once unless it loops.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return clip;
    uint32_t byteRate = 0;
    // Walks the chunks, each an id and a size of four bytes followed by its body. A data chunk
    // counts only after a format chunk has given a byte rate, which also keeps the division from
    // meeting zero.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = Read32(bytes, at + 4);
        size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            clip->channels = Read16(bytes, body + 2);
            clip->frequency = static_cast<int>(Read32(bytes, body + 4));
            byteRate = Read32(bytes, body + 8);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && byteRate > 0) {
            // A truncated file plays what it holds.
            size_t available = std::min<size_t>(size, bytes.size() - body);
            clip->length = static_cast<double>(available) / byteRate;
            break;
        }
        // The loop condition keeps body within the buffer, so this subtraction cannot wrap, while
        // adding an arbitrary size might.
        if (size > bytes.size() - body) break;
        // Chunks are padded to even lengths: a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resource) {
    std::string base(resource);
    for (const char* ext : {".wav", ".ogg", ".mp3"}) {
        auto bytes = Resources::LoadBytes(base + ext);
        if (!bytes) continue;
        auto slash = base.find_last_of('/');
        return FromBytes(slash == std::string::npos ? base : base.substr(slash + 1), *bytes);
    }
    return nullptr;
}

bool AudioSource::CanPlay() {
    if (isActiveAndEnabled()) return true;
    PlatformLog::Warning("Can not play a disabled audio source", this);
    return false;
}

void AudioSource::Record(AudioRecord::Kind kind, const AudioClip* played, float voiceVolume, double delay) {
    AudioRecord r;
    r.kind = kind;
    r.clip = played ? played->name : std::string();
    r.source = name();
    r.pitch = pitch;
    r.volume = voiceVolume;
    r.delay = delay;
    r.time = Time::unscaledTime();
    auto& state = State();
    state.records.push_back(r);
    state.onRecord->Raise(r);  // a copy: a handler may play and grow the log
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(double delay) {
    if (!clip || !CanPlay()) return;
    // Play restarts the source's own clip; one-shots go on.
    double speed = pitch > 0 ? pitch : 1;
    // A looping clip plays until Stop. Otherwise, a 2 s clip at pitch 2, asked for at time 10 with
    // a delay of 0.5, ends at 11.5. A pitch of zero or less counts as 1.
    clipEnd_ = loop ? std::numeric_limits<double>::infinity()
                    : Time::unscaledTime() + std::max(0.0, delay) + clip->length / speed;
    Record(AudioRecord::Kind::Play, clip.get(), volume, std::max(0.0, delay));
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !CanPlay()) return;
    double speed = pitch > 0 ? pitch : 1;
    oneShotsEnd_.push_back(Time::unscaledTime() + oneShot->length / speed);
    Record(AudioRecord::Kind::PlayOneShot, oneShot.get(), volume * volumeScale, 0);
}

void AudioSource::Stop() {
    // Stop needs no enabled source and is recorded even when nothing was playing.
    clipEnd_ = -1;
    oneShotsEnd_.clear();
    Record(AudioRecord::Kind::Stop, nullptr, volume, 0);
}

bool AudioSource::isPlaying() const {
    double now = Time::unscaledTime();
    return clipEnd_ > now ||
           std::any_of(oneShotsEnd_.begin(), oneShotsEnd_.end(), [now](double end) { return end > now; });
}

const std::vector<AudioRecord>& AudioLog::Records() {
    return State().records;
}

void AudioLog::Clear() {
    State().records.clear();
}

Event<void(const AudioRecord&)>& AudioLog::OnRecord() {
    return *State().onRecord;
}

}  // namespace engine
