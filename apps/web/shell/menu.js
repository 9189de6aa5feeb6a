// The page's own controls beside the game: sound on or off, export and import of the save,
// and a line of news for the player (a save that cannot be read, an import refused).

const shows = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';

export class Menu {
  constructor({ sound, onExport, onImport }) {
    this.root = document.getElementById('menu');
    this.button = document.getElementById('menu-button');
    this.soundButton = document.getElementById('sound-toggle');
    this.noticeBox = document.getElementById('notice');
    this.noticeText = document.getElementById('notice-text');
    this.noticeAction = document.getElementById('notice-action');
    this.fileInput = document.getElementById('import-file');
    this.sound = sound;

    this.button.addEventListener('click', () => this.toggle());
    document.getElementById('menu-close').addEventListener('click', () => this.close());
    this.root.addEventListener('keydown', (e) => this.keepKeys(e));
    document.getElementById('import-save').addEventListener('click', () => this.fileInput.click());
    this.soundButton.addEventListener('click', () => {
      this.sound.unlock();
      this.sound.setMuted(!this.sound.muted);
      this.showSound();
    });
    document.getElementById('export-save').addEventListener('click', () => {
      onExport();
      this.close();
    });
    this.fileInput.addEventListener('change', () => {
      const file = this.fileInput.files[0];
      this.fileInput.value = '';
      if (!file) return;
      this.close();
      onImport(file);
    });
    document.getElementById('notice-close').addEventListener('click', () => this.hideNotice());
    this.showSound();
  }

  toggle() {
    if (this.root.hidden) this.open();
    else this.close();
  }
  open() {
    this.root.hidden = false;
    this.button.setAttribute('aria-expanded', 'true');
    this.soundButton.focus();
  }
  close() {
    const hadFocus = this.root.contains(document.activeElement) || document.activeElement === document.body;
    this.root.hidden = true;
    this.button.setAttribute('aria-expanded', 'false');
    if (hadFocus) this.button.focus();
  }

  // Escape closes the menu; Tab and Shift+Tab go round its buttons.
  keepKeys(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      this.close();
      return;
    }
    if (e.key !== 'Tab') return;
    const stops = [...this.root.querySelectorAll('button')].filter(shows);
    const at = stops.indexOf(document.activeElement);
    const next = at < 0 ? 0 : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
    e.preventDefault();
    stops[next]?.focus();
  }

  // The page's own stops of the keyboard beside the game's, in order: the menu button, and the
  // notice's buttons while a notice shows.
  stops() {
    return [this.button, this.noticeAction, document.getElementById('notice-close')].filter(shows);
  }

  showSound() {
    this.soundButton.textContent = this.sound.muted ? 'Sound: off' : 'Sound: on';
    this.soundButton.setAttribute('aria-pressed', String(!this.sound.muted));
  }

  // `action` ({ label, run }): a button in the notice that does what it asks of the player.
  notify(text, kind = 'info', action = undefined) {
    this.noticeText.textContent = text;
    this.noticeBox.dataset.kind = kind;
    this.noticeAction.hidden = !action;
    this.noticeAction.textContent = action?.label ?? '';
    this.noticeAction.onclick = action ? () => action.run() : null;
    this.noticeBox.hidden = false;
  }
  hideNotice() {
    this.noticeBox.hidden = true;
  }
  message() {
    return this.noticeBox.hidden ? '' : this.noticeText.textContent;
  }
}
