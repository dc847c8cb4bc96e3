// The page: a game against Vorn or an analysis, through the server's API.
import { board, readposition } from './board.js';
import { gamerecord, linerequest, movenumber, movenumbers, recordtags, STARTFEN } from './game.js';

const $ = (id) => document.getElementById(id);

const state = {
  game: new gamerecord(STARTFEN),
  legal: [],        // the legal moves of the current position, from the server
  captures: false,  // they are captures
  selected: [],     // the squares of the move being entered
  thinking: false,  // the engine is choosing a move
  analysis: null,   // the event source of a running analysis
  generation: 0,    // counts changes of the game, so that a late answer is dropped
  openings: [],
  editing: null,    // the position being set up: { pieces, side }
  rootside: null,   // the side to move where the search shown began
  view: null,       // a position of the record looked at: { line, index }, index -1 before the line's first move
  lines: new WeakMap(),  // each line of the record: { start, plies, parent: { line, index } of the move it replaces }
  movekeys: [],     // the moves of the list as shown: { line, index }
  pdntext: '',      // the PDN text loaded last: a club's file may run to megabytes
  pdnlist: [],      // its games as the server lists them: { number, name, result, plies, sound }
};

class apierror extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function api(path, body) {
  const options = body === undefined ? {} : {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  };
  let response;
  try {
    response = await fetch(path, options);
  } catch (e) {
    throw new apierror(0, 'the server cannot be reached');
  }
  let answer = {};
  try { answer = await response.json(); } catch (_) { /* not JSON */ }
  if (!response.ok) {
    const busy = response.status === 409 ? 'The engine is busy: ' : '';
    throw new apierror(response.status, busy + (answer.error || `HTTP ${response.status}`));
  }
  return answer;
}

function message(text) { $('message').textContent = text || ''; }

function sideof(fen) { return readposition(fen).side; }

function humanturn() {
  const human = $('humanside').value;
  return human === 'both' || human === sideof(state.game.current);
}

function setbusy() {
  document.body.dataset.state = state.game.result ? 'over' : state.thinking ? 'thinking'
    : state.analysis ? 'analysing' : 'ready';
  $('movenow').disabled = !state.thinking && (!!state.game.result || !!state.analysis);
  $('stop').disabled = !state.analysis && !state.thinking;
  $('takeback').disabled = state.thinking || state.game.moves.length === 0;
}

const RESULTS = { '1-0': 'Black wins', '0-1': 'White wins', '1/2-1/2': 'Draw' };

function showresult() {
  const r = state.game.result;
  const box = $('result');
  box.hidden = !r;
  box.textContent = r ? `${RESULTS[r.result]}: ${r.reason}` : '';
}

// Where each line of the record starts: the position before its first
// move, the plies played before it and the move it replaces.
function indexlines(line, start, plies, parent) {
  state.lines.set(line, { start, plies, parent });
  line.moves.forEach((m, k) => {
    const before = k === 0 ? start : line.moves[k - 1].fen;
    for (const v of m.variations) indexlines(v, before, plies + k, { line, index: k });
  });
}

function span(kind, text) {
  const e = document.createElement('span');
  e.className = kind;
  e.textContent = text;
  return e;
}

// A move of the list: clicking it shows its position.
function moveitem(line, index) {
  const m = line.moves[index];
  const e = span('move', m.text + (m.mark || ''));
  e.dataset.key = String(state.movekeys.length);
  state.movekeys.push({ line, index });
  if (state.view && state.view.line === line && state.view.index === index) e.classList.add('viewing');
  return e;
}

// A move's NAGs, comments and side lines.
function addnotes(parent, line, index) {
  const m = line.moves[index];
  for (const n of m.nags) parent.append(' ', span('nag', `$${n}`));
  for (const c of m.comments) parent.append(' ', span('comment', c));
  for (const v of m.variations) parent.append(' ', sideline(v));
}

function hasnotes(m) { return m.nags.length || m.comments.length || m.variations.length; }

function sideline(line) {
  const e = span('side', '(');
  const info = state.lines.get(line);
  for (const c of line.comments || []) e.append(span('comment', c), ' ');
  line.moves.forEach((m, k) => {
    const number = movenumber(info.plies, k, state.game.first);
    const white = number.endsWith('...');
    if (k > 0) e.append(' ');
    if (!white || k === 0 || hasnotes(line.moves[k - 1])) e.append(span('number', number), ' ');
    e.append(moveitem(line, k));
    addnotes(e, line, k);
  });
  e.append(')');
  return e;
}

function showmoves() {
  const list = $('moves');
  const game = state.game;
  list.textContent = '';
  state.movekeys = [];
  indexlines(game.line, game.first, 0, null);
  const before = $('gamecomments');
  before.textContent = game.line.comments.join(' ');
  before.hidden = !game.line.comments.length;
  let annotated = false;
  for (const item of movenumbers(game.moves, game.first)) {
    const li = document.createElement('li');
    li.value = item.number;
    const notes = document.createElement('div');
    notes.className = 'notes';
    for (const [index, side] of [[item.black, '.'], [item.white, '...']]) {
      if (index < 0) {
        if (side === '.') li.append(span('ellipsis', '...'));
        continue;
      }
      if (li.childNodes.length) li.append(' ');
      li.append(moveitem(game.line, index));
      if (!hasnotes(game.moves[index])) continue;
      const note = document.createElement('div');
      note.append(span('number', `${item.number}${side}`));
      addnotes(note, game.line, index);
      notes.appendChild(note);
    }
    if (notes.childNodes.length) {
      li.appendChild(notes);
      annotated = true;
    }
    list.appendChild(li);
  }
  list.classList.toggle('annotated', annotated);
  if (list.lastChild) {
    list.lastChild.classList.add('current');
    if (!state.view) list.scrollTop = list.scrollHeight;
  }
}

// The evaluation halves the sum of its terms, so a man ahead is worth
// about 90 of its units; decided scores count down from 2000 by the plies
// to the end, and the databases' wins score about 1200 and more.
const MANUNITS = 91.5;
const WINSCORE = 2000;
const DECIDEDSCORE = 1900;
const DATABASEWIN = 1150;

// A value as a player reads it: "+1.15" men ahead, "win in 13 plies",
// "database win".
function valuetext(value) {
  const size = Math.abs(value);
  if (size > DECIDEDSCORE) {
    const plies = WINSCORE - size;
    return `${value > 0 ? 'win' : 'loss'} in ${plies} ${plies === 1 ? 'ply' : 'plies'}`;
  }
  if (size >= DATABASEWIN) return value > 0 ? 'database win' : 'database loss';
  if (value === 0) return '0.00';
  return `${value > 0 ? '+' : ''}${(value / MANUNITS).toFixed(2)}`;
}

function showline(line) {
  if (!line) return;
  if (line.depth !== null && line.depth !== undefined) $('depth').textContent = line.depth;
  if (line.value !== null && line.value !== undefined) {
    const bound = line.bound && line.bound !== '=' ? (line.bound === '<' ? ' (at most)' : ' (at least)') : '';
    const side = state.rootside ? ` for ${state.rootside}` : '';
    $('value').textContent = `${valuetext(line.value)}${bound}${side}`;
  }
  if (line.pv && line.pv.length) $('pv').textContent = line.pv.join(' ');
  else if (line.text && line.depth === null) $('pv').textContent = line.text;
}

// The position shown: the game's current one, or the one looked at.
function shownfen() {
  const v = state.view;
  if (!v) return state.game.current;
  return v.index < 0 ? state.lines.get(v.line).start : v.line.moves[v.index].fen;
}

function viewlabel() {
  const v = state.view;
  if (v.index < 0 && v.line === state.game.line) return 'Looking at the first position';
  if (v.index < 0) return 'Looking at the start of a side line';
  const info = state.lines.get(v.line);
  const m = v.line.moves[v.index];
  const where = v.line === state.game.line ? '' : ' in a side line';
  return `Looking at ${movenumber(info.plies, v.index, state.game.first)} ${m.text}${m.mark || ''}${where}`;
}

function drawview() {
  const v = state.view;
  const fen = shownfen();
  const m = v.index >= 0 ? v.line.moves[v.index] : null;
  view.draw({ position: readposition(fen), last: m ? m.path : [] });
  $('turn').textContent = viewlabel();
  showmoves();
  showresult();
  setbusy();
  document.body.dataset.viewfen = fen;
}

function draw() {
  if (state.editing) {
    view.draw({ position: { side: state.editing.side, pieces: state.editing.pieces } });
    $('turn').textContent = 'Setting up a position';
    return;
  }
  $('tothegame').disabled = $('playfromhere').disabled = !state.view;
  if (state.view) return drawview();
  document.body.dataset.viewfen = '';
  const position = readposition(state.game.current);
  const sel = state.selected;
  let targets = [];
  if (sel.length) {
    for (const m of state.legal) {
      if (sel.every((s, i) => m.path[i] === s) && m.path.length > sel.length) targets.push(m.path[sel.length]);
    }
  }
  const must = state.captures && humanturn() && !state.game.result ? [...new Set(state.legal.map((m) => m.path[0]))] : [];
  const lastmove = state.game.moves[state.game.moves.length - 1];
  view.draw({ position, selected: sel, targets, must, last: lastmove ? lastmove.path : [] });
  const side = position.side === 'black' ? 'Black' : 'White';
  $('turn').textContent = state.game.result ? 'Game over' : `${side} to move`;
  $('fen').placeholder = state.game.current;
  showmoves();
  showresult();
  setbusy();
  // For whoever watches the page (and its tests): the game's state.
  document.body.dataset.fen = state.game.current;
  document.body.dataset.plies = String(state.game.moves.length);
  if (!document.body.dataset.drawnms) document.body.dataset.drawnms = performance.now().toFixed(1);
}

// After every change of the game: the legal moves and the result by the
// rules from the server, then the engine's move when it is its turn.
async function refresh() {
  const generation = ++state.generation;
  state.selected = [];
  try {
    const answer = await api('/api/moves', { fen: state.game.current, history: state.game.history() });
    if (generation !== state.generation) return;
    state.legal = answer.moves;
    state.captures = answer.captures;
    if (answer.result && !state.game.result) state.game.result = { result: answer.result, reason: answer.reason };
  } catch (e) {
    message(e.message);
  }
  draw();
  if (!state.game.result && !humanturn() && !state.analysis && !state.editing && !state.view) enginemove();
}

async function enginemove() {
  if (state.thinking) return;
  const generation = state.generation;
  state.thinking = true;
  state.rootside = sideof(state.game.current) === 'black' ? 'Black' : 'White';
  setbusy();
  message('');
  const seconds = Math.min(60, Math.max(0.01, parseFloat($('movetime').value) || 1));
  const poll = setInterval(async () => {
    try {
      const s = await api('/api/status');
      if (state.thinking) showline(s.line);
    } catch (_) { /* the next poll tries again */ }
  }, 200);
  try {
    const mover = sideof(state.game.current);
    const answer = await api('/api/move', { fen: state.game.current, history: state.game.history(), time: seconds });
    if (generation !== state.generation) return;
    state.game.play({ text: answer.move, path: answer.path }, answer.fen);
    showline(answer.line);
    if (answer.claim) {
      const engine = mover === 'black' ? 'Black' : 'White';
      const winner = answer.claim === 'draw' ? null : (answer.claim === 'win') === (mover === 'black') ? '1-0' : '0-1';
      state.game.result = { result: winner || '1/2-1/2', reason: `Vorn (${engine}) claims a ${answer.claim}` };
    } else if (answer.result) {
      state.game.result = { result: answer.result, reason: answer.reason };
    }
  } catch (e) {
    message(e.message);
  } finally {
    clearInterval(poll);
    state.thinking = false;
  }
  if (generation === state.generation) refresh();
  else setbusy();
}

// A square clicked or a piece dropped: the move being entered grows by a
// square, and is played when it names one legal move.
function onsquare(square) {
  if (state.editing) return editsquare(square);
  if (state.view) return message('This is a position of the record: play from here, or go back to the game.');
  if (state.game.result) return message('The game is over: take back or start a new one.');
  if (state.thinking) return message('Vorn is thinking.');
  if (!humanturn()) return;
  const sel = state.selected;
  const startsat = (m, prefix) => prefix.every((s, i) => m.path[i] === s);
  if (sel.length && square === sel[0] && sel.length === 1) {
    state.selected = [];
    return draw();
  }
  if (sel.length) {
    const prefix = [...sel, square];
    const along = state.legal.filter((m) => startsat(m, prefix));
    // The end square alone is enough when it names one move.
    const toend = state.legal.filter((m) => startsat(m, sel) && m.path[m.path.length - 1] === square);
    const complete = along.filter((m) => m.path.length === prefix.length);
    if (complete.length === 1 && along.length === 1) return playhuman(complete[0]);
    if (along.length) {
      state.selected = prefix;
      message('');
      return draw();
    }
    if (toend.length === 1) return playhuman(toend[0]);
    if (sel.length > 1) return message('The jump must go on: click its next square.');
  }
  if (state.legal.some((m) => m.path[0] === square)) {
    state.selected = [square];
    message('');
    return draw();
  }
  const piece = readposition(state.game.current).pieces.get(square);
  if (piece && piece.color === sideof(state.game.current)) {
    message(state.captures ? 'A capture is compulsory.' : 'That piece cannot move.');
  }
  state.selected = [];
  draw();
}

async function stopanalysis() {
  if (!state.analysis) return;
  state.analysis.close();
  state.analysis = null;
  try { await api('/api/stop', {}); } catch (_) { /* nothing ran */ }
}

async function playhuman(move) {
  await stopanalysis();
  state.game.play(move, move.fen);
  refresh();
}

// A new game from first, with the moves given (and the positions after
// them); record holds what a PDN record gives beside: tags, comments before
// the first move, its result.
async function newgame(first, moves = [], positions = [], record = null) {
  await stopanalysis();
  if (state.thinking) {
    try { await api('/api/stop', {}); } catch (_) { /* it ended */ }
  }
  state.game = new gamerecord(first);
  moves.forEach((m, i) => state.game.play(m, positions[i + 1]));
  if (record) {
    state.game.tags = record.tags || [];
    state.game.line.comments = record.comments || [];
    state.game.recordresult = record.result || null;
  }
  state.view = null;
  message('');
  $('depth').textContent = $('value').textContent = $('pv').textContent = '–';
  showdatabase(null);
  refresh();
}

async function takeback() {
  if (state.thinking) return;
  await stopanalysis();
  if (!state.game.takeback()) return;
  while (!humanturn() && state.game.moves.length) state.game.takeback();
  refresh();
}

async function setposition() {
  const text = $('fen').value.trim();
  if (!text) return message('Type a position text such as B:W21-32:B1-12.');
  try {
    const answer = await api('/api/moves', { fen: text });
    newgame(answer.fen);
  } catch (e) {
    message(e.message);
  }
}

function playopening() {
  const o = state.openings[parseInt($('opening').value, 10)];
  if (!o) return message('Choose an opening first.');
  newgame(o.positions[0], o.moves.map((text) => ({ text, path: [] })), o.positions);
}

// The best moves of the position shown, each with its value (for the side
// to move) and its line, the move time shared among them.
async function bestlines() {
  if (state.analysis || state.thinking) return message('The engine is busy.');
  const fen = shownfen();
  const seconds = Math.min(60, Math.max(0.01, parseFloat($('movetime').value) || 1));
  const list = $('lines');
  message('Vorn searches every move…');
  $('bestlines').disabled = true;
  try {
    const answer = await api('/api/lines', { fen, lines: parseInt($('linecount').value, 10), time: seconds });
    list.replaceChildren(...answer.lines.map((l) => {
      const item = document.createElement('li');
      item.textContent = `${l.move}  ${valuetext(l.value)}  ${l.line.join(' ')}`;
      return item;
    }));
    list.hidden = answer.lines.length === 0;
    message('');
  } catch (e) {
    message(e.message);
  } finally {
    $('bestlines').disabled = false;
  }
}

// What the databases say of the position analysed: its value with the
// winner's moves to its conversion, and every move by it.
function showdatabase(answer) {
  const list = $('dbmoves');
  if (!answer || !answer.covered) {
    $('database').textContent = answer ? answer.text : '–';
    list.replaceChildren();
    list.hidden = true;
    return;
  }
  $('database').textContent = answer.text;
  list.replaceChildren(...answer.moves.map((m) => {
    const item = document.createElement('li');
    item.textContent = `${m.move}  ${m.text}`;
    return item;
  }));
  list.hidden = answer.moves.length === 0;
}

async function analyse() {
  if (state.analysis) return;
  if (state.thinking) return message('Vorn is thinking.');
  try {
    const s = await api('/api/status');
    if (s.busy) return message(`The engine is busy with ${s.task}.`);
  } catch (e) {
    return message(e.message);
  }
  const fen = shownfen();
  state.rootside = sideof(fen) === 'black' ? 'Black' : 'White';
  try {
    showdatabase(await api('/api/database', { fen }));
  } catch (e) {
    showdatabase(null);
  }
  const source = new EventSource(`/api/analyze?fen=${encodeURIComponent(fen)}`);
  state.analysis = source;
  setbusy();
  message('Vorn analyses…');
  source.addEventListener('status', (e) => showline(JSON.parse(e.data)));
  source.addEventListener('done', (e) => {
    showline(JSON.parse(e.data));
    source.close();
    if (state.analysis === source) state.analysis = null;
    message('');
    setbusy();
  });
  source.onerror = () => {
    source.close();
    if (state.analysis === source) {
      state.analysis = null;
      message('The analysis ended.');
      setbusy();
    }
  };
}

// Setting up a position: each click turns a square to the next piece.
const EDITCYCLE = [null, { color: 'black', king: false }, { color: 'black', king: true },
  { color: 'white', king: false }, { color: 'white', king: true }];

function editsquare(square) {
  const pieces = state.editing.pieces;
  const now = pieces.get(square);
  const index = now ? EDITCYCLE.findIndex((p) => p && p.color === now.color && p.king === now.king) : 0;
  const next = EDITCYCLE[(index + 1) % EDITCYCLE.length];
  if (next) pieces.set(square, next);
  else pieces.delete(square);
  draw();
}

async function startedit() {
  if (state.thinking) return message('Vorn is thinking.');
  await stopanalysis();
  const position = readposition(state.game.current);
  state.editing = { pieces: position.pieces, side: position.side };
  $('editside').value = position.side === 'black' ? 'B' : 'W';
  $('editor').hidden = false;
  message('');
  draw();
}

function endedit() {
  state.editing = null;
  $('editor').hidden = true;
  draw();
}

async function finishedit() {
  const list = (color) => [...state.editing.pieces].filter(([, p]) => p.color === color)
    .sort(([a], [b]) => a - b).map(([square, p]) => (p.king ? 'K' : '') + square).join(',');
  const fen = `${$('editside').value}:W${list('white')}:B${list('black')}`;
  try {
    const answer = await api('/api/moves', { fen });
    endedit();
    newgame(answer.fen);
  } catch (e) {
    message(e.message);
  }
}

// The game as a PDN record, written by the server; it is offered as a file
// and shown in the text field.
async function savepdn() {
  const human = $('humanside').value;
  const name = (side) => (human === 'both' || human === side ? 'Player' : 'Vorn');
  const game = state.game;
  const result = game.result ? game.result.result : game.recordresult || '*';
  let text;
  try {
    const answer = await api('/api/pdn/write', {
      tags: recordtags(game, name('black'), name('white'), result), fen: game.first, ...linerequest(game.line), result,
    });
    text = answer.text;
  } catch (e) {
    return message(`The game cannot be saved: ${e.message}`);
  }
  $('pdntext').value = text;
  const blob = new Blob([text], { type: 'text/plain' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = 'vorn-game.pdn';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// A game of the PDN text loaded last, read by the server, which answers
// the list of the text's games and that one in full.
function readpdngame(number) {
  return api('/api/pdn/read', { text: state.pdntext, game: number });
}

// A game read; what is wrong with it is said, and its moves up to there are
// loaded.
async function showgame(g) {
  await newgame(g.fen, g.moves, [g.fen, ...g.moves.map((m) => m.fen)], g);
  const errors = g.problems.filter((p) => p.error);
  if (errors.length) message(`${errors[0].message}; the moves before it are loaded.`);
  else if (g.problems.length) message(g.problems[0].message);
}

async function loadgame(number) {
  try {
    const answer = await readpdngame(number);
    if (answer.game) await showgame(answer.game);
  } catch (e) {
    message(`The PDN game cannot be loaded: ${e.message}`);
  }
}

function showgamechoice() {
  const select = $('pdngame');
  select.textContent = '';
  for (const g of state.pdnlist) {
    const option = document.createElement('option');
    option.value = String(g.number);
    option.textContent = `${g.name}: ${g.result}, ${g.plies} plies${g.sound ? '' : ' (bad)'}`;
    select.appendChild(option);
  }
  select.hidden = state.pdnlist.length < 2;
}

async function loadpdn(text) {
  state.pdntext = text;
  try {
    const answer = await readpdngame(1);
    if (!answer.game) return message('There is no game in that PDN text.');
    state.pdnlist = answer.list;
    showgamechoice();
    await showgame(answer.game);
  } catch (e) {
    message(`The PDN game cannot be loaded: ${e.message}`);
  }
}

// Looking through the record: a move of the list, a step back or on, back
// to the game, or on from the position looked at as a game of its own.
async function lookat(line, index) {
  if (state.thinking) return message('Vorn is thinking.');
  if (state.editing) return;
  await stopanalysis();
  const last = line === state.game.line && index === state.game.moves.length - 1;
  state.view = last ? null : { line, index };
  message('');
  draw();
}

function step(delta) {
  const v = state.view || { line: state.game.line, index: state.game.moves.length - 1 };
  const index = v.index + delta;
  if (index >= v.line.moves.length || index < -1) return;
  const parent = state.lines.get(v.line).parent;
  // Back from a side line's first move: the position it starts from, in
  // the line it leaves.
  if (index < 0 && parent) return lookat(parent.line, parent.index - 1);
  lookat(v.line, index);
}

// The moves from the first position to the one looked at.
function pathto(line, index) {
  const parent = state.lines.get(line).parent;
  const before = parent ? pathto(parent.line, parent.index - 1) : [];
  return before.concat(line.moves.slice(0, index + 1));
}

function playfromhere() {
  const v = state.view;
  if (!v) return;
  const game = state.game;
  const moves = pathto(v.line, v.index);
  newgame(game.first, moves, [game.first, ...moves.map((m) => m.fen)], { tags: game.tags, comments: game.line.comments });
}

function tothegame() {
  state.view = null;
  message('');
  refresh();
}

const NOWEIGHTS = 'The learned weights are not loaded (engines/learned.bin was not found or not usable): '
  + 'the hand-tuned evaluation is used';

// The settings as the server has them. The learned evaluation is offered
// only when the engine has its weights.
function showsettings(s) {
  $('bookmode').value = String(Math.min(3, Math.max(0, s.book)));
  const learned = $('evaluation').querySelector('option[value="1"]');
  learned.disabled = !s.learned;
  learned.title = s.learned ? '' : NOWEIGHTS;
  $('evaluation').title = s.learned ? '' : NOWEIGHTS;
  $('evaluation').value = s.evaluation === 1 && s.learned ? '1' : '0';
  document.body.dataset.evaluation = $('evaluation').value;
  $('search').value = s.search === 1 ? '1' : '0';
  document.body.dataset.search = $('search').value;
}

async function loadsettings() {
  try {
    showsettings(await api('/api/settings'));
  } catch (e) {
    message(e.message);
  }
}

// One setting changed on the page; a refusal (the engine busy, a bad
// value) puts back what the server has.
async function changesetting(change) {
  try {
    showsettings(await api('/api/settings', change));
  } catch (e) {
    message(e.message);
    loadsettings();
  }
}

function changebook() {
  return changesetting({ book: parseInt($('bookmode').value, 10) });
}

function changeevaluation() {
  return changesetting({ evaluation: parseInt($('evaluation').value, 10) });
}

function changesearch() {
  return changesetting({ search: parseInt($('search').value, 10) });
}

async function loadopenings() {
  try {
    const answer = await api('/api/openings');
    state.openings = answer.openings;
    const select = $('opening');
    answer.openings.forEach((o, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = o.moves.join(' ');
      select.appendChild(option);
    });
  } catch (e) {
    message(e.message);
  }
}

const view = new board($('board'), onsquare);
$('newgame').addEventListener('click', () => newgame(STARTFEN));
$('takeback').addEventListener('click', takeback);
$('flip').addEventListener('click', () => { view.flipped = !view.flipped; draw(); });
// While Vorn thinks it moves at once; otherwise it moves for the side to move.
$('movenow').addEventListener('click', () => {
  if (state.thinking) api('/api/stop', {}).catch((e) => message(e.message));
  else if (!state.game.result && !state.analysis) enginemove();
});
$('loadfen').addEventListener('click', setposition);
$('loadopening').addEventListener('click', playopening);
$('edit').addEventListener('click', startedit);
$('editclear').addEventListener('click', () => { state.editing.pieces.clear(); draw(); });
$('editdone').addEventListener('click', finishedit);
$('editcancel').addEventListener('click', endedit);
$('analyse').addEventListener('click', analyse);
$('bestlines').addEventListener('click', bestlines);
$('stop').addEventListener('click', () => {
  if (state.analysis) stopanalysis().then(setbusy);
  else api('/api/stop', {}).catch((e) => message(e.message));
});
// The human's side at the bottom of the board: black starts at the top.
function orientboard() {
  view.flipped = $('humanside').value === 'black';
}
$('humanside').addEventListener('change', () => {
  orientboard();
  draw();
  if (!state.thinking) refresh();
});
$('bookmode').addEventListener('change', changebook);
$('evaluation').addEventListener('change', changeevaluation);
$('search').addEventListener('change', changesearch);
$('savepdn').addEventListener('click', savepdn);
$('loadpdn').addEventListener('change', (e) => {
  const file = e.target.files[0];
  if (file) file.text().then(loadpdn);
  e.target.value = '';
});
$('pastepdn').addEventListener('click', () => loadpdn($('pdntext').value));
$('pdngame').addEventListener('change', () => loadgame(parseInt($('pdngame').value, 10)));
$('moves').addEventListener('click', (e) => {
  const item = e.target.closest('[data-key]');
  const found = item && state.movekeys[parseInt(item.dataset.key, 10)];
  if (found) lookat(found.line, found.index);
});
$('back').addEventListener('click', () => step(-1));
$('forward').addEventListener('click', () => step(1));
$('tothegame').addEventListener('click', tothegame);
$('playfromhere').addEventListener('click', playfromhere);
window.addEventListener('pagehide', () => { if (state.analysis) state.analysis.close(); });

orientboard();
draw();
refresh();
loadsettings();
loadopenings();
