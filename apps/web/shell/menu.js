// The page's own controls beside the game: sound on or off, export and import of the save,
// and a line of news for the player (a save that cannot be read, an import refused).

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
    this.root.hidden = true;
    this.button.setAttribute('aria-expanded', 'false');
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
