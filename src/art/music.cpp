/*
 * Composes the two looping music tracks from note and chord tables and renders them to 16-bit
 * samples. Each track sets up a song for tempo and length, opens a mix exactly that long, layers
 * harmony, drums and melody into it, and finishes the mix last. Tables count in beats and MIDI
 * pitches; conversion to seconds and hertz happens just before an instrument is played, so a tempo
 * can change without rewriting notes. The tracks are handed out as named clips, each with a
 * function that makes its samples.
 */
#include "art/music.h"

#include "art/instruments.h"

namespace nimbrel::content {

namespace {

struct Note {
  float beat;
  float beats;
  float pitch;  // MIDI note number
};

using Player = void (*)(Mix&, float hz, float at, float held, float gain);

// A tempo and a length in 4/4 bars; the loop ends exactly on a bar line.
struct Song {
  float bpm;
  int bars;
  // Six bars at 90 beats a minute and eight bars at 120 both come to 16 seconds.
  float seconds() const { return float(bars) * 4.0f * 60.0f / bpm; }
  float time(float beat) const { return beat * 60.0f / bpm; }
};

// Legato is the share of a note's length that is held, leaving a small gap before the next one. At
// 90 beats a minute, 1.5 beats last 1 s and are held for 0.9 s.
void perform(Mix& m, const Song& song, const std::vector<Note>& notes, Player play, float gain,
             float legato = 0.9f) {
  for (const Note& n : notes) {
    play(m, midiHz(n.pitch), song.time(n.beat), song.time(n.beats) * legato, gain);
  }
}

// A melody written bar by bar as (beat in bar, beats, pitch).
std::vector<Note> phrase(const std::vector<std::vector<Note>>& bars) {
  std::vector<Note> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    for (Note n : bars[b]) {
      // The loop works on a copy, so the table keeps its beats within the bar. Beat 1.5 of the
      // third bar becomes 8 + 1.5 = 9.5. Nothing checks that a bar adds up to four beats; a longer
      // one would run into the next.
      n.beat += 4.0f * float(b);
      out.push_back(n);
    }
  }
  return out;
}

// Beats here count from the start of the song, not of the bar. The root feeds the bass and the
// tones feed the other instruments.
struct Chord {
  float beat;
  float beats;
  float root;
  std::vector<float> tones;
};

// Calm: 90 beats a minute, six bars of soft pad, plucked arpeggios and a bell tune.
const std::vector<Chord> kHubChords{
    {0, 4, 48, {64, 67, 71, 72}},  {4, 4, 45, {60, 64, 67, 69}},  {8, 4, 41, {60, 64, 65, 69}},
    {12, 4, 43, {62, 67, 71, 74}}, {16, 4, 40, {59, 62, 64, 67}}, {20, 2, 41, {60, 65, 69, 72}},
    {22, 2, 43, {62, 67, 71, 74}},
};

const std::vector<std::vector<Note>> kHubTune{
    {{0, 1.5f, 76}, {1.5f, 0.5f, 79}, {2, 2, 83}}, {{0, 1, 81}, {1, 1, 79}, {2, 2, 76}},
    {{0, 1.5f, 77}, {1.5f, 0.5f, 76}, {2, 2, 72}}, {{0, 2, 74}, {2, 2, 79}},
    {{0, 1, 76}, {1, 1, 74}, {2, 2, 71}},          {{0, 2, 72}, {2, 2, 74}},
};

void hubHarmony(Mix& m, const Song& song) {
  // These index a chord's tones, so each hub chord needs at least four. The first chord plays 76,
  // 79, 83, 84, 83, 79, 83, 79 once raised an octave.
  constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (const Chord& c : kHubChords) {
    for (float t : c.tones) pad(m, midiHz(t), song.time(c.beat), song.time(c.beats) * 0.8f, 0.1f);
    // The root is cut to two beats so that it ends before the fifth comes in.
    softBass(m, midiHz(c.root), song.time(c.beat), song.time(std::min(c.beats, 2.0f)) * 0.9f,
             0.45f);
    // A two-beat chord skips the fifth, which would otherwise land on the next chord or, for the
    // last one, at the very end of the loop.
    if (c.beats > 2)
      softBass(m, midiHz(c.root + 7), song.time(c.beat + 2), song.time(2) * 0.9f, 0.35f);
    for (int i = 0; i < int(c.beats * 2); ++i) {
      float tone = c.tones[size_t(kArp[i % 8])] + 12.0f;
      pluck(m, midiHz(tone), song.time(c.beat + 0.5f * float(i)), song.time(0.4f), 0.12f);
    }
  }
}

// Fits the bell to the Player signature by turning the held time into a decay: 0.9 s held gives
// 0.35 + 0.36 = 0.71 s.
void hubBells(Mix& m, float hz, float at, float held, float gain) {
  bell(m, hz, at, 0.35f + held * 0.4f, gain);
}

std::vector<int16_t> hub() {
  Song song{90.0f, 6};
  Mix m(song.seconds(), true);
  hubHarmony(m, song);
  perform(m, song, phrase(kHubTune), hubBells, 0.3f);
  for (int beat = 0; beat < song.bars * 4; ++beat) {
    // Beats count from zero, so the soft kick falls on the first and third of each bar.
    if (beat % 2 == 0) kick(m, song.time(float(beat)), 0.2f);
    shaker(m, song.time(float(beat) + 0.5f), 0.12f);
  }
  return m.finish(0.7f);
}

// Driving: 120 beats a minute, eight bars of pumping bass, off-beat stabs, a square lead and
// four-on-the-floor drums.
const std::vector<Chord> kGameChords{
    {0, 4, 45, {57, 60, 64}},  {4, 4, 41, {57, 60, 65}},  {8, 4, 48, {55, 60, 64}},
    {12, 4, 43, {55, 59, 62}}, {16, 4, 45, {57, 60, 64}}, {20, 4, 41, {57, 60, 65}},
    {24, 4, 48, {55, 60, 64}}, {28, 4, 40, {56, 59, 64}},
};

// The G sharps in the last bar, 80 and 68, match tone 56 of the last chord, which pulls back to
// the A minor opening. Change tune and chords together.
const std::vector<std::vector<Note>> kGameTune{
    {{0, 1, 69}, {1, 0.5f, 72}, {1.5f, 1, 76}, {2.5f, 0.5f, 74}, {3, 1, 72}},
    {{0, 1.5f, 69}, {1.5f, 0.5f, 65}, {2, 1, 69}, {3, 1, 72}},
    {{0, 1, 67}, {1, 0.5f, 72}, {1.5f, 1, 76}, {2.5f, 0.5f, 79}, {3, 1, 76}},
    {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}},
    {{0, 1, 76}, {1, 0.5f, 81}, {1.5f, 1, 79}, {2.5f, 0.5f, 76}, {3, 1, 72}},
    {{0, 1, 77}, {1, 0.5f, 76}, {1.5f, 1, 72}, {2.5f, 1.5f, 69}},
    {{0, 0.5f, 67}, {0.5f, 0.5f, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 76}},
    {{0, 1.5f, 80}, {1.5f, 0.5f, 71}, {2, 1, 76}, {3, 1, 68}},
};

void gameHarmony(Mix& m, const Song& song) {
  for (const Chord& c : kGameChords) {
    for (int i = 0; i < int(c.beats * 2); ++i) {
      float beat = c.beat + 0.5f * float(i);
      // The bass jumps between the root and its octave every half beat, 45 and 57 under the first
      // chord.
      drivingBass(m, midiHz(c.root + (i % 2 == 1 ? 12.0f : 0.0f)), song.time(beat), song.time(0.4f),
                  0.45f);
      // Odd steps are the off-beats, so the stabs answer the kick instead of covering it.
      if (i % 2 == 1) {
        for (float t : c.tones) stab(m, midiHz(t), song.time(beat), song.time(0.25f), 0.09f);
      }
    }
    for (float t : c.tones) pad(m, midiHz(t), song.time(c.beat), song.time(c.beats) * 0.8f, 0.05f);
  }
}

void gameDrums(Mix& m, const Song& song) {
  for (int beat = 0; beat < song.bars * 4; ++beat) {
    float t = song.time(float(beat));
    kick(m, t, 0.9f);
    if (beat % 2 == 1) snare(m, t, 0.5f);
    // The hat opens on the last off-beat of every second bar, first at beat 7.5, to lead into the
    // next phrase.
    hat(m, song.time(float(beat) + 0.5f), 0.14f, beat % 8 == 7);
    hat(m, t, 0.07f, false);
  }
  // One long burst of high noise marks the start of the loop like a crash cymbal.
  m.play(
      filtered(note(Wave::Noise, 1, 0.3f, {0.002f, 0.8f, 0.0f, 0.6f}), Filter::HighPass, 4500.0f),
      0.0f, 0.18f);
}

std::vector<int16_t> game() {
  Song song{120.0f, 8};
  Mix m(song.seconds(), true);
  gameHarmony(m, song);
  gameDrums(m, song);
  perform(m, song, phrase(kGameTune), lead, 0.22f);
  return m.finish(0.8f, 2.2f);
}

}  // namespace

// The hub track comes first and the game track second; code that picks tracks by position depends
// on this order.
std::vector<platform::AudioClipPtr> musicTracks() {
  auto later = [](const char* name, std::vector<int16_t> (*make)()) {
    return platform::AudioClip::later(
        name, [make] { return std::make_shared<const platform::AudioClip::Samples>(make()); });
  };
  return {later("Hub", hub), later("Game", game)};
}

}  // namespace nimbrel::content
