// The board in SVG: squares 1..32 with Black's back row (1-4) at the top,
// pieces from a position text, and the input of a move by clicks or drags,
// a multiple jump square by square.

const SVGNS = 'http://www.w3.org/2000/svg';
const CELL = 100;

// Row 0 holds squares 1-4 at columns 1, 3, 5, 7; row 1 squares 5-8 at
// columns 0, 2, 4, 6; and so on.
export function squarecell(square) {
  const row = Math.floor((square - 1) / 4);
  const col = 2 * ((square - 1) % 4) + (row % 2 === 0 ? 1 : 0);
  return { row, col };
}

export function cellsquare(row, col) {
  if (row < 0 || row > 7 || col < 0 || col > 7 || (row + col) % 2 === 0) return 0;
  return 4 * row + Math.floor(col / 2) + 1;
}

// The square jumped over between two squares two steps apart.
export function between(a, b) {
  const p = squarecell(a);
  const q = squarecell(b);
  return cellsquare((p.row + q.row) / 2, (p.col + q.col) / 2);
}

// A position text as the server writes it: "B:W21,22,K30:B1,2,K9".
export function readposition(fen) {
  const fields = fen.split(':');
  const position = { side: fields[0] === 'W' ? 'white' : 'black', pieces: new Map() };
  for (const field of fields.slice(1)) {
    const color = field[0] === 'W' ? 'white' : 'black';
    for (const item of field.slice(1).split(',')) {
      if (!item) continue;
      const king = item[0] === 'K';
      const square = parseInt(king ? item.slice(1) : item, 10);
      if (square >= 1 && square <= 32) position.pieces.set(square, { color, king });
    }
  }
  return position;
}

function element(name, attributes, parent) {
  const e = document.createElementNS(SVGNS, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

// The board: draw(state) shows a position with the marks of the input;
// onsquare(square) is called for a square clicked, or where a dragged piece
// was dropped.
export class board {
  constructor(svg, onsquare) {
    this.svg = svg;
    this.onsquare = onsquare;
    this.flipped = false;
    this.drag = null;
    svg.addEventListener('pointerdown', (e) => this.pointerdown(e));
    svg.addEventListener('pointermove', (e) => this.pointermove(e));
    svg.addEventListener('pointerup', (e) => this.pointerup(e));
    svg.addEventListener('pointercancel', () => this.enddrag());
  }

  // The square under a point of the page, or 0.
  squareat(clientx, clienty) {
    const r = this.svg.getBoundingClientRect();
    let col = Math.floor(((clientx - r.left) / r.width) * 8);
    let row = Math.floor(((clienty - r.top) / r.height) * 8);
    if (this.flipped) {
      col = 7 - col;
      row = 7 - row;
    }
    return cellsquare(row, col);
  }

  place(square) {
    const { row, col } = squarecell(square);
    return this.flipped ? { x: (7 - col) * CELL, y: (7 - row) * CELL } : { x: col * CELL, y: row * CELL };
  }

  // state: { position, selected: [squares], targets: [squares], must: [squares],
  //          last: [squares] }
  draw(state) {
    this.state = state;
    const svg = this.svg;
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    for (let row = 0; row < 8; row++) {
      for (let col = 0; col < 8; col++) {
        const square = cellsquare(row, col);
        const x = (this.flipped ? 7 - col : col) * CELL;
        const y = (this.flipped ? 7 - row : row) * CELL;
        const rect = element('rect', { x, y, width: CELL, height: CELL, class: square ? 'dark' : 'light' }, svg);
        if (square) {
          rect.setAttribute('data-square', square);
          if (state.last && state.last.includes(square)) rect.classList.add('last');
          const num = element('text', { x: x + 6, y: y + 22, class: 'num' }, svg);
          num.textContent = square;
        }
      }
    }
    // A jump being entered: the piece stands on its latest square and the
    // pieces it has jumped are dimmed.
    const pieces = new Map(state.position.pieces);
    const taken = new Set();
    const sel = state.selected || [];
    if (sel.length > 1) {
      const piece = pieces.get(sel[0]);
      pieces.delete(sel[0]);
      pieces.set(sel[sel.length - 1], piece);
      for (let i = 1; i < sel.length; i++) taken.add(between(sel[i - 1], sel[i]));
    }
    for (const [square, piece] of pieces) {
      const { x, y } = this.place(square);
      const classes = ['piece', piece.color, piece.king ? 'king' : 'man'];
      if (sel.length && square === sel[sel.length - 1]) classes.push('selected');
      if (state.must && state.must.includes(square) && !sel.length) classes.push('must');
      if (taken.has(square)) classes.push('taken');
      const g = element('g', { class: classes.join(' '), 'data-piece': square,
                               transform: `translate(${x + CELL / 2},${y + CELL / 2})` }, svg);
      element('circle', { r: 38 }, g);
      if (piece.king) element('circle', { class: 'crown', r: 20 }, g);
    }
    for (const square of state.targets || []) {
      const { x, y } = this.place(square);
      element('circle', { class: 'target', cx: x + CELL / 2, cy: y + CELL / 2, r: 14, 'data-target': square }, svg);
    }
  }

  pointerdown(e) {
    const square = this.squareat(e.clientX, e.clientY);
    if (!square) return;
    e.preventDefault();
    this.onsquare(square);
    // A piece that is now selected may be dragged to its next square.
    const sel = (this.state && this.state.selected) || [];
    if (sel.length && sel[sel.length - 1] === square) {
      const g = this.svg.querySelector(`[data-piece="${square}"]`);
      if (g) {
        this.drag = { square, g, x: e.clientX, y: e.clientY, moved: false };
        try { this.svg.setPointerCapture(e.pointerId); } catch (_) { /* no capture: clicks still work */ }
      }
    }
  }

  pointermove(e) {
    if (!this.drag) return;
    const dx = e.clientX - this.drag.x;
    const dy = e.clientY - this.drag.y;
    if (!this.drag.moved && Math.hypot(dx, dy) < 6) return;
    this.drag.moved = true;
    const r = this.svg.getBoundingClientRect();
    const scale = 800 / r.width;
    const { x, y } = this.place(this.drag.square);
    this.drag.g.classList.add('dragging');
    this.drag.g.setAttribute('transform',
      `translate(${x + CELL / 2 + dx * scale},${y + CELL / 2 + dy * scale})`);
  }

  pointerup(e) {
    const drag = this.drag;
    this.enddrag();
    if (!drag || !drag.moved) return;
    const square = this.squareat(e.clientX, e.clientY);
    if (square && square !== drag.square) this.onsquare(square);
    else if (this.state) this.draw(this.state);
  }

  enddrag() {
    this.drag = null;
  }
}
