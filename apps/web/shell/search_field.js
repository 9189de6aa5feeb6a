// The inventory's search field: the page's own text input laid over the search box the scene
// draws, so typing, pasting, a phone's keyboard and its voice input work as on any page. Each
// change of its text goes to the game as the script's `search` does; the game filters. It shows
// only while the box is drawn and nothing covers it.

const HINT = 'Search by name';
// The label's size in the scene, on the reference canvas (font.body).
const FONT_UNITS = 40;
// Room the scene leaves at the box's left edge before its text (kPadding).
const PADDING_UNITS = 40;
const MAX_LENGTH = 64;

export class SearchField {
  // `onLeave` runs when the field loses the focus (the phone's keyboard goes away).
  constructor({ game, painter, onLeave = () => {}, document: doc = document }) {
    this.game = game;
    this.painter = painter;
    const input = doc.createElement('input');
    input.id = 'search-field';
    input.type = 'search';
    input.placeholder = HINT;
    input.setAttribute('aria-label', HINT);
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.maxLength = MAX_LENGTH;
    input.enterKeyHint = 'search';
    input.hidden = true;
    input.addEventListener('input', () => this.send());
    input.addEventListener('keydown', (e) => this.onKey(e));
    input.addEventListener('blur', () => onLeave());
    doc.body.append(input);
    this.input = input;
    this.box = undefined;
    this.pending = [];
  }

  get shown() {
    return !this.input.hidden;
  }

  get typing() {
    return this.shown && document.activeElement === this.input;
  }

  // The outcome of each search is taken once its frame has run, so none is left waiting.
  send() {
    this.pending.push(this.game.search(this.input.value));
  }

  settle() {
    this.pending = this.pending.filter((ticket) => {
      try {
        return this.game.result(ticket) === undefined;
      } catch {
        // The scene changed before its frame: nothing was left to search.
        return false;
      }
    });
  }

  // Enter puts the phone's keyboard away, the search staying; Escape clears the search, or
  // with nothing to clear leaves the field.
  onKey(e) {
    if (e.key === 'Enter') {
      e.preventDefault();
      this.input.blur();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (this.input.value === '') {
        this.input.blur();
        return;
      }
      this.input.value = '';
      this.send();
    }
  }

  // After each new picture or layout: over the box where it is drawn, or hidden. As it shows
  // again it takes the game's search, which a scene loaded anew starts without.
  follow() {
    this.settle();
    const box = this.game.searchBox();
    if (!box) {
      if (this.typing) this.input.blur();
      this.input.hidden = true;
      this.box = undefined;
      return;
    }
    if (this.input.hidden) {
      this.input.value = JSON.parse(this.game.answer('show', 'InventoryFilter.search'));
      this.input.hidden = false;
    }
    this.place(box);
  }

  place(box) {
    this.box = box;
    const [left, top] = this.painter.toClient(box.x, box.y);
    const scale = this.painter.scale;
    Object.assign(this.input.style, {
      left: `${left}px`,
      top: `${top}px`,
      width: `${box.w * scale}px`,
      height: `${box.h * scale}px`,
      fontSize: `${FONT_UNITS * scale}px`,
      paddingLeft: `${PADDING_UNITS * scale}px`,
      paddingRight: `${PADDING_UNITS * scale}px`,
    });
  }
}
