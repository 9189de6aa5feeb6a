// Short vibrations where the device has them: a tick for a coin tap, a longer buzz for a reveal,
// longer the higher its tier. A switch in the page's menu turns them off (remembered like the
// sound), and they stay off while the system asks for reduced motion.

const OFF_KEY = 'casesim.vibration';
const TAP_MS = 12;
const REVEAL_MS = 30;
const REVEAL_MS_PER_TIER = 40;
// A tier 4 or 5 win buzzes on for longer still.
const RARE_TIER = 4;
const RARE_EXTRA_MS = 300;

function readOff() {
  try {
    return localStorage.getItem(OFF_KEY) === 'off';
  } catch {
    return false;
  }
}

export class Haptics {
  constructor({ reducedMotion }) {
    this.reducedMotion = reducedMotion;
    this.off = readOff();
    this.supported = typeof navigator.vibrate === 'function';
    this.given = []; // durations, for tests
  }

  setOff(off) {
    this.off = off;
    try {
      localStorage.setItem(OFF_KEY, off ? 'off' : 'on');
    } catch {
      // Without storage the choice lasts for this visit.
    }
  }

  buzz(ms) {
    if (this.off || this.reducedMotion()) return;
    this.given.push(ms);
    if (this.supported) navigator.vibrate(ms);
  }

  // The frame's sounds tell of coin taps; announcements tell of reveals and their tier.
  onSounds(sounds, isCoinScene) {
    if (sounds.some((s) => s.clip === 'click') && isCoinScene()) this.buzz(TAP_MS);
  }
  onAnnouncement(line) {
    const tier = /^You unboxed .*, tier (\d)/.exec(line);
    if (!tier) return;
    const t = Number(tier[1]);
    this.buzz(REVEAL_MS + REVEAL_MS_PER_TIER * t + (t >= RARE_TIER ? RARE_EXTRA_MS : 0));
  }

  // The switch in the page's menu, placed before its close button.
  addSwitch(menuRoot) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'vibration-toggle';
    const show = () => {
      button.textContent = this.off ? 'Vibration: off' : 'Vibration: on';
      button.setAttribute('aria-pressed', String(!this.off));
    };
    button.addEventListener('click', () => {
      this.setOff(!this.off);
      show();
    });
    show();
    menuRoot.insertBefore(button, menuRoot.querySelector('#menu-close'));
  }
}
