// The game record: its first position, the moves played and the positions
// after them, and its PDN text written and read.

export const STARTFEN = 'B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12';

export class gamerecord {
  constructor(first = STARTFEN) {
    this.positions = [first];
    this.moves = [];  // { text, path } for each ply
    this.result = null;  // { result: "1-0" | "0-1" | "1/2-1/2", reason }
  }
  get current() { return this.positions[this.positions.length - 1]; }
  get first() { return this.positions[0]; }
  play(move, fen) {
    this.moves.push({ text: move.text, path: move.path });
    this.positions.push(fen);
  }
  takeback() {
    if (!this.moves.length) return false;
    this.moves.pop();
    this.positions.pop();
    this.result = null;
    return true;
  }
  // Every position before the current one, oldest first.
  history() { return this.positions.slice(0, -1); }
}

// The moves as numbered pairs, "1. 11-15 23-19", Black moving first.
export function movenumbers(game) {
  const whitefirst = game.first.startsWith('W');
  const items = [];
  game.moves.forEach((m, i) => {
    const half = i + (whitefirst ? 1 : 0);
    const number = Math.floor(half / 2) + 1;
    if (half % 2 === 0) items.push({ number, black: m.text, white: '' });
    else if (i === 0) items.push({ number, black: '...', white: m.text });
    else items[items.length - 1].white = m.text;
  });
  return items;
}

function today() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}.${two(d.getMonth() + 1)}.${two(d.getDate())}`;
}

// The game as a PDN record; Black and White name the players.
export function pdntext(game, black, white) {
  const result = game.result ? game.result.result : '*';
  const tags = [['Event', 'vorn serve'], ['Date', today()], ['Black', black], ['White', white], ['Result', result]];
  if (game.first !== STARTFEN) tags.push(['FEN', game.first]);
  let text = tags.map(([k, v]) => `[${k} "${v.replace(/["\\]/g, '')}"]`).join('\n') + '\n\n';
  const words = [];
  for (const item of movenumbers(game)) {
    words.push(item.black === '...' ? `${item.number}...` : `${item.number}.`);
    if (item.black !== '...') words.push(item.black);
    if (item.white) words.push(item.white);
  }
  words.push(result);
  let line = '';
  for (const w of words) {
    if (line.length + w.length + 1 > 79) {
      text += line + '\n';
      line = '';
    }
    line += (line ? ' ' : '') + w;
  }
  return text + line + '\n';
}

// The first game of a PDN text: its FEN tag (or the start) and its move
// texts; comments, variations, move numbers and the result are left out.
// The moves are checked by the server when the game is replayed.
export function readpdn(text) {
  let fen = 'start';
  const tag = /\[\s*FEN\s+"([^"]*)"\s*\]/i.exec(text);
  if (tag) fen = tag[1].trim();
  let body = text.replace(/\[[^\]]*\]/g, ' ').replace(/\{[^}]*\}/g, ' ');
  // Variations may nest.
  for (let before = ''; before !== body;) {
    before = body;
    body = body.replace(/\([^()]*\)/g, ' ');
  }
  const moves = [];
  for (let word of body.split(/\s+/)) {
    if (!word) continue;
    word = word.replace(/^\d+\.(\.\.)?/, '');
    if (!word) continue;
    if (['1-0', '0-1', '1/2-1/2', '*', '2-0', '0-2', '1-1'].includes(word)) break;
    const move = /^(\d+([-x:]\d+)+)[!?]*$/.exec(word);
    if (!move) throw new Error(`"${word}" is not a move`);
    moves.push(move[1]);
  }
  return { fen, moves };
}
