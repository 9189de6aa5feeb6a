// Whether the browser keeps the save. Browsers may sweep a site's storage (WebKit after seven days
// without a visit, unless the site is on the home screen; Chromium under disk pressure) unless it
// is persistent: the page asks for that at the player's first opening, the menu says where the
// save lives and whether it is kept, and while it is not kept the player is reminded to export
// every REMIND_EVERY openings since the last export, never during a roll.
//
// What this remembers (the openings at the last export, when the next reminder is due, whether
// the player wants reminders, whether persistence was asked for) is the page's, not the game's:
// it lives in localStorage, beside the save and swept with it, and never goes into an export.

export const REMIND_EVERY = 50;

const REMINDER = `You have opened ${REMIND_EVERY} cases since your last export, and this browser may clear its saved games. Export your save to keep it safe (reminders can be turned off in the menu).`;

// A size as the menu shows it.
export function spaceText(bytes) {
  if (bytes >= 2 ** 20) return `${(bytes / 2 ** 20).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 2 ** 10))} KB`;
}

// The menu's line: where the save lives, how much room it takes, and whether it is kept.
export function keepingText({ persisted, installed, usage }) {
  const used = usage === undefined ? '' : ` (${spaceText(usage)} used)`;
  const where = installed ? `Installed as an app: your save lives on this device${used}` : `Your save lives in this browser${used}`;
  if (persisted) return `${where}; kept on this device.`;
  return installed ? `${where}; the browser may clear it: export it.` : `${where}; the browser may clear it: add the game to the home screen, or export it.`;
}

function readState(key) {
  try {
    const state = JSON.parse(localStorage.getItem(key) ?? 'null');
    if (state && Number.isInteger(state.exportedAt) && Number.isInteger(state.remindAt)) return state;
  } catch {
    // Unreadable or refused: start afresh.
  }
  return { asked: false, exportedAt: 0, remindAt: REMIND_EVERY, reminders: true };
}

export class SaveKeeping {
  // openings(): the save's openings so far; rolling(): whether a case is opening now;
  // remind(text): shows the reminder (with its export button).
  constructor({ name, openings, rolling, remind }) {
    this.key = `${name}-keeping`;
    this.openings = openings;
    this.rolling = rolling;
    this.remind = remind;
    this.state = readState(this.key);
    this.storage = typeof navigator !== 'undefined' ? navigator.storage : undefined;
    this.persisted = false;
    this.installed = window.matchMedia?.('(display-mode: standalone)').matches === true || navigator.standalone === true;
    this.status = document.getElementById('storage-status');
    this.toggle = document.getElementById('reminder-toggle');
    this.toggle.addEventListener('click', () => {
      this.state.reminders = !this.state.reminders;
      this.store();
      this.showToggle();
    });
    document.getElementById('menu-button').addEventListener('click', () => this.describe());
    this.showToggle();
  }

  async start() {
    try {
      this.persisted = (await this.storage?.persisted?.()) === true;
    } catch {
      this.persisted = false;
    }
    await this.describe();
  }

  store() {
    try {
      localStorage.setItem(this.key, JSON.stringify(this.state));
    } catch {
      // Without localStorage the reminders start afresh with each visit.
    }
  }

  showToggle() {
    this.toggle.textContent = this.state.reminders ? 'Export reminders: on' : 'Export reminders: off';
    this.toggle.setAttribute('aria-pressed', String(this.state.reminders));
  }

  // Called every frame: asks for persistence at the first opening, reminds when one is due.
  check() {
    const opened = this.openings();
    if (opened < this.state.exportedAt) this.exported();
    if (!this.state.asked && opened >= 1) this.ask();
    if (this.persisted || !this.state.reminders || opened < this.state.remindAt || this.rolling()) return;
    this.state.remindAt = opened + REMIND_EVERY;
    this.store();
    this.remind(REMINDER);
  }

  // Engines without storage.persist (or that refuse it) leave the save as it was: the reminders
  // stand in for it.
  async ask() {
    this.state.asked = true;
    this.store();
    try {
      this.persisted = (await this.storage?.persist?.()) === true;
    } catch {
      this.persisted = false;
    }
    await this.describe();
  }

  exported() {
    this.state.exportedAt = this.openings();
    this.state.remindAt = this.state.exportedAt + REMIND_EVERY;
    this.store();
  }

  async describe() {
    let usage;
    try {
      usage = (await this.storage?.estimate?.())?.usage;
    } catch {
      usage = undefined;
    }
    this.status.textContent = keepingText({ persisted: this.persisted, installed: this.installed, usage });
  }
}
