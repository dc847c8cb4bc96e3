// The game record: its first position, the moves played (with what a PDN
// record says about them: marks, NAGs, comments, side lines) and the
// positions after them. PDN texts are read and written by the server.

export const STARTFEN = 'B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12';

// A move as the record keeps it; the server's moves come with all of it.
export function recordmove(move, fen) {
  return {
    text: move.text, path: move.path || [], fen: fen || move.fen, mark: move.mark || '',
    nags: move.nags || [], comments: move.comments || [], variations: move.variations || [],
  };
}

export class gamerecord {
  constructor(first = STARTFEN) {
    this.positions = [first];
    this.moves = [];  // recordmove() for each ply
    this.result = null;  // { result: "1-0" | "0-1" | "1/2-1/2", reason }, by the rules or a claim
    this.tags = [];  // [name, value] pairs of a game loaded from PDN
    this.recordresult = null;  // the result a loaded record gives, until the game goes on
    // The main line as a line of play; its comments come before its first move.
    this.line = { moves: this.moves, comments: [] };
  }
  get current() { return this.positions[this.positions.length - 1]; }
  get first() { return this.positions[0]; }
  play(move, fen) {
    this.moves.push(recordmove(move, fen));
    this.positions.push(fen);
    this.recordresult = null;
  }
  takeback() {
    if (!this.moves.length) return false;
    this.moves.pop();
    this.positions.pop();
    this.result = null;
    this.recordresult = null;
    return true;
  }
  // Every position before the current one, oldest first.
  history() { return this.positions.slice(0, -1); }
}

// The moves as numbered pairs, Black moving first: for each number the
// index of Black's move and of White's in the list, -1 for none.
export function movenumbers(moves, first) {
  const whitefirst = first.startsWith('W');
  const items = [];
  moves.forEach((m, i) => {
    const half = i + (whitefirst ? 1 : 0);
    const number = Math.floor(half / 2) + 1;
    if (half % 2 === 0) items.push({ number, black: i, white: -1 });
    else if (i === 0) items.push({ number, black: -1, white: i });
    else items[items.length - 1].white = i;
  });
  return items;
}

// The number of the ply with that index of a line that starts at a
// position with that side to move, "12." or "12...".
export function movenumber(plies, index, first) {
  const half = plies + index + (first.startsWith('W') ? 1 : 0);
  return `${Math.floor(half / 2) + 1}${half % 2 === 0 ? '.' : '...'}`;
}

function today() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}.${two(d.getMonth() + 1)}.${two(d.getDate())}`;
}

// The tags of a game saved from the page: a loaded game's own, else new
// ones naming the players; Result as the game stands.
export function recordtags(game, black, white, result) {
  const tags = game.tags.length ? game.tags.map(([k, v]) => [k, v])
    : [['Event', 'vorn serve'], ['Date', today()], ['Black', black], ['White', white]];
  const at = tags.findIndex(([k]) => k === 'Result');
  if (at >= 0) tags[at][1] = result;
  else tags.push(['Result', result]);
  return tags;
}

// A line as the server's writer takes it.
export function linerequest(line) {
  return {
    comments: line.comments || [],
    moves: line.moves.map((m) => ({
      text: m.text, mark: m.mark, nags: m.nags, comments: m.comments, variations: m.variations.map(linerequest),
    })),
  };
}
