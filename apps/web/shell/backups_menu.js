// The menu's list of backups of the save (saves.js keeps the last three, and the newest one from
// before the browser lost the save until the player restores it or lets it go): when each was made
// and why, and a button to put it back.

const CAUSES = {
  start: 'when the game started',
  import: 'before an import',
  restore: 'before a restore',
};

export class BackupsMenu {
  // list(): resolves with the backups, newest first; restore(backup) puts one back; discard(backup)
  // lets a pinned one go.
  constructor({ list, restore, discard }) {
    this.button = document.getElementById('backups-button');
    this.box = document.getElementById('backup-list');
    this.list = list;
    this.restore = restore;
    this.discard = discard;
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
    this.box.replaceChildren(...backups.flatMap((backup) => (backup.pinned ? [this.entry(backup), this.letGo(backup)] : [this.entry(backup)])));
  }

  letGo(backup) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'let-go';
    button.textContent = 'Let the backup from before the loss go';
    button.addEventListener('click', async () => {
      if (!window.confirm('Let the backup from before your save was lost go for good?')) return;
      await this.discard(backup).catch(() => {});
      await this.show();
    });
    return button;
  }

  entry(backup) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'backup';
    button.dataset.id = String(backup.id);
    const kept = backup.pinned ? ', kept from before your save was lost' : '';
    button.textContent = `Restore ${new Date(backup.at).toLocaleString()}, ${CAUSES[backup.reason] ?? 'kept'}${kept} (${backup.count.toLocaleString()} records)`;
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
