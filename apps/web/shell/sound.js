// The game's sounds, synthesised with WebAudio: no sound files to download. The engine says
// which clip to play, at which pitch and after which delay; this only makes the noise.
// Browsers allow sound only after the player's first gesture, so nothing plays before it.

const MUTE_KEY = 'casesim.muted';

function readMuted() {
  try {
    return localStorage.getItem(MUTE_KEY) === '1';
  } catch {
    return false;
  }
}

export class Sound {
  constructor() {
    this.context = null;
    this.master = null;
    this.noise = null;
    this.muted = readMuted();
    this.hushed = false; // silent for a while without changing the player's choice
    this.played = 0; // voices started, for the test hook
  }

  // Called from the first pointer or key event: the only moment a browser lets audio start.
  unlock() {
    if (this.context) {
      if (this.context.state === 'suspended') this.context.resume();
      return;
    }
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    this.context = new AudioContext();
    this.master = this.context.createGain();
    this.master.gain.value = this.muted || this.hushed ? 0 : 0.5;
    this.master.connect(this.context.destination);
    this.noise = this.makeNoise();
  }

  setMuted(muted) {
    this.muted = muted;
    try {
      localStorage.setItem(MUTE_KEY, muted ? '1' : '0');
    } catch {
      // Private modes may refuse storage; the choice then lasts for this visit.
    }
    if (this.master) this.master.gain.setTargetAtTime(muted || this.hushed ? 0 : 0.5, this.context.currentTime, 0.02);
  }

  // Silences the game (or lets it sound again) while it cannot be played.
  hush(hushed) {
    this.hushed = hushed;
    if (this.master) this.master.gain.setTargetAtTime(this.muted || hushed ? 0 : 0.5, this.context.currentTime, 0.02);
  }

  play(events) {
    if (!this.context || this.muted || this.hushed || this.context.state !== 'running') return;
    for (const e of events) {
      const at = this.context.currentTime + Math.max(0, e.delay || 0);
      const pitch = e.pitch > 0 && Number.isFinite(e.pitch) ? e.pitch : 1;
      const voice = VOICES[e.clip] || VOICES.click;
      voice(this, at, pitch);
      ++this.played;
    }
  }

  makeNoise() {
    const ctx = this.context;
    const buffer = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
    const data = buffer.getChannelData(0);
    let seed = 12345;
    for (let i = 0; i < data.length; ++i) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      data[i] = (seed / 2147483648) - 1;
    }
    return buffer;
  }

  // A tone that starts at `from` Hz and glides to `to` Hz over its length, with a quick attack.
  tone(at, { type = 'sine', from, to = from, length, volume = 0.3, attack = 0.005 }) {
    const ctx = this.context;
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = type;
    osc.frequency.setValueAtTime(from, at);
    if (to !== from) osc.frequency.exponentialRampToValueAtTime(Math.max(1, to), at + length);
    gain.gain.setValueAtTime(0.0001, at);
    gain.gain.exponentialRampToValueAtTime(volume, at + attack);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + length);
    osc.connect(gain).connect(this.master);
    osc.start(at);
    osc.stop(at + length + 0.02);
  }

  // Filtered noise: clicks, whooshes and thumps.
  hiss(at, { length, volume = 0.3, filter = 'bandpass', from = 2000, to = from, q = 1 }) {
    const ctx = this.context;
    const source = ctx.createBufferSource();
    source.buffer = this.noise;
    const band = ctx.createBiquadFilter();
    band.type = filter;
    band.Q.value = q;
    band.frequency.setValueAtTime(from, at);
    if (to !== from) band.frequency.exponentialRampToValueAtTime(Math.max(1, to), at + length);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0.0001, at);
    gain.gain.exponentialRampToValueAtTime(volume, at + 0.004);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + length);
    source.connect(band).connect(gain).connect(this.master);
    source.start(at, Math.random() * 0.5);
    source.stop(at + length + 0.02);
  }

  // A struck bell: a fundamental and two soft partials.
  bell(at, frequency, length, volume = 0.25) {
    this.tone(at, { from: frequency, length, volume });
    this.tone(at, { from: frequency * 2.01, length: length * 0.6, volume: volume * 0.35 });
    this.tone(at, { from: frequency * 3.02, length: length * 0.35, volume: volume * 0.15 });
  }
}

// One voice per clip id the scenes use (wire.js CLIPS, which a test holds this to); an unknown id
// gets the tap click.
export const VOICES = {
  click(s, at, pitch) {
    s.tone(at, { type: 'triangle', from: 1300 * pitch, to: 700 * pitch, length: 0.06, volume: 0.25 });
  },
  buy(s, at, pitch) {
    s.tone(at, { type: 'triangle', from: 880 * pitch, length: 0.09, volume: 0.22 });
    s.tone(at + 0.08, { type: 'triangle', from: 1320 * pitch, length: 0.16, volume: 0.22 });
    s.hiss(at + 0.08, { length: 0.12, volume: 0.05, filter: 'highpass', from: 6000 });
  },
  case_unlock(s, at, pitch) {
    s.hiss(at, { length: 0.12, volume: 0.35, filter: 'lowpass', from: 400 });
    s.tone(at + 0.05, { type: 'sawtooth', from: 160 * pitch, to: 520 * pitch, length: 0.55, volume: 0.07 });
    s.hiss(at + 0.1, { length: 0.5, volume: 0.08, from: 800, to: 3500, q: 2 });
  },
  roll_tick(s, at, pitch) {
    s.hiss(at, { length: 0.025, volume: 0.28, from: 3200 * pitch, q: 4 });
  },
  case_opened(s, at, pitch) {
    s.hiss(at, { length: 0.45, volume: 0.2, from: 600, to: 5000, q: 0.7 });
    s.tone(at, { type: 'sine', from: 120 * pitch, to: 50 * pitch, length: 0.4, volume: 0.35 });
  },
  reveal(s, at, pitch) {
    s.bell(at, 660 * pitch, 1.2);
    s.bell(at + 0.09, 990 * pitch, 1.0, 0.15);
  },
  // A tier 4 or 5 win: a sweep that climbs, and a run of bells climbing with it.
  rare_reveal(s, at, pitch) {
    s.tone(at, { type: 'sawtooth', from: 220 * pitch, to: 1760 * pitch, length: 0.9, volume: 0.06, attack: 0.2 });
    s.hiss(at, { length: 0.9, volume: 0.07, from: 900, to: 7000, q: 1.5 });
    [392, 494, 587, 784].forEach((f, i) => s.bell(at + 0.15 + i * 0.16, f * pitch, 0.7, 0.12));
  },
  knife_reveal(s, at, pitch) {
    [523, 659, 784, 1047, 1319].forEach((f, i) => s.bell(at + i * 0.07, f * pitch, 0.9, 0.16));
    s.hiss(at, { length: 1.2, volume: 0.06, filter: 'highpass', from: 7000 });
  },
};
