// The menu's list of backups of the save (saves.js keeps the last three): when each was made and
// why, and a button to put it back.

const CAUSES = {
  start: 'when the game started',
  import: 'before an import',
  restore: 'before a restore',
};

export class BackupsMenu {
  // list(): resolves with the backups, newest first; restore(backup) puts one back.
  constructor({ list, restore }) {
    this.button = document.getElementById('backups-button');
    this.box = document.getElementById('backup-list');
    this.list = list;
    this.restore = restore;
    this.button.addEventListener('click', () => this.show());
  }

  // Reads the list afresh each time: a backup may have been kept since.
  async show() {
    this.box.replaceChildren(line('Reading the backups…'));
    this.box.hidden = false;
    this.button.setAttribute('aria-expanded', 'true');
    let backups;
    try {
      backups = await this.list();
    } catch (error) {
      this.box.replaceChildren(line(`The backups could not be read (${error?.name || error}).`));
      return;
    }
    if (backups.length === 0) {
      this.box.replaceChildren(line('No backups yet: one is kept each time the game starts on a save.'));
      return;
    }
    this.box.replaceChildren(...backups.map((backup) => this.entry(backup)));
  }

  entry(backup) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'backup';
    button.dataset.id = String(backup.id);
    button.textContent = `Restore ${new Date(backup.at).toLocaleString()}, ${CAUSES[backup.reason] ?? 'kept'} (${backup.count.toLocaleString()} records)`;
    button.addEventListener('click', () => {
      this.box.hidden = true;
      this.button.setAttribute('aria-expanded', 'false');
      document.getElementById('menu-close').click();
      this.restore(backup);
    });
    return button;
  }
}

function line(text) {
  const p = document.createElement('p');
  p.textContent = text;
  return p;
}
