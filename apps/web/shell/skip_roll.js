// "Skip the roll": every phone opening goes straight to its reveal, as FAST OPEN does. A switch in
// the page's menu, remembered like the sound; the game reads it through its player options.

const KEY = 'casesim.skipRoll';

function readOn() {
  try {
    return localStorage.getItem(KEY) === 'on';
  } catch {
    return false;
  }
}

export class SkipRoll {
  constructor() {
    this.on = readOn();
  }

  set(on) {
    this.on = on;
    try {
      localStorage.setItem(KEY, on ? 'on' : 'off');
    } catch {
      // Without storage the choice lasts for this visit.
    }
  }

  // The switch in the page's menu, placed before its close button.
  addSwitch(menuRoot) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'skip-roll-toggle';
    const show = () => {
      button.textContent = this.on ? 'Skip the roll: on' : 'Skip the roll: off';
      button.setAttribute('aria-pressed', String(this.on));
    };
    button.addEventListener('click', () => {
      this.set(!this.on);
      show();
    });
    show();
    menuRoot.insertBefore(button, menuRoot.querySelector('#menu-close'));
  }
}
