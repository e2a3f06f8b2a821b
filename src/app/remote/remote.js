// The tablet remote page: log in with the PIN, then show the rig live (pushed over a
// WebSocket, or polled when that cannot open) and send the actions the user picks.
'use strict';

const $ = (id) => document.getElementById(id);
const selected = new Set();
const cards = new Map();
let state = null;
let socket = null;
let pollTimer = null;
let lastMessage = 0;

function show(part) {
  $('login').hidden = part !== 'login';
  $('rig').hidden = part !== 'rig';
}

async function post(path, body) {
  const r = await fetch(path, {
    method: 'POST', credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body || {}),
  });
  let json = {};
  try { json = await r.json(); } catch (e) { /* no body */ }
  return { status: r.status, json };
}

async function login(ev) {
  ev.preventDefault();
  $('login-error').textContent = '';
  const r = await post('/api/login', { pin: $('pin').value.trim() });
  if (r.status === 200) { $('pin').value = ''; start(); return; }
  $('login-error').textContent = r.json.error || ('refused (' + r.status + ')');
}

function start() {
  show('rig');
  live();
}

// Push first; polling five times a second and more when the socket cannot open.
function live() {
  stopLive();
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/live');
  socket = ws;
  let opened = false;
  ws.onopen = () => { opened = true; $('link').textContent = 'live'; $('link').classList.add('live'); };
  ws.onmessage = (e) => render(JSON.parse(e.data));
  ws.onclose = () => {
    if (socket !== ws) return;
    socket = null;
    $('link').classList.remove('live');
    if (!opened) { poll(); return; }
    $('link').textContent = 'reconnecting';
    setTimeout(checkSession, 1000);
  };
}

function stopLive() {
  if (socket) { const s = socket; socket = null; s.close(); }
  if (pollTimer) { clearInterval(pollTimer); pollTimer = null; }
}

function poll() {
  $('link').textContent = 'polling';
  pollTimer = setInterval(async () => {
    const r = await fetch('/api/state', { credentials: 'same-origin' });
    if (r.status === 401) { stopLive(); show('login'); return; }
    if (r.ok) render(await r.json());
  }, 150);
}

async function checkSession() {
  const r = await fetch('/api/state', { credentials: 'same-origin' });
  if (r.status === 200) { render(await r.json()); show('rig'); live(); }
  else { stopLive(); show('login'); }
}

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function card(slot) {
  let c = cards.get(slot);
  if (c) return c;
  const root = el('div', 'amp');
  root.id = 'amp-' + slot;
  const top = el('div', 'top');
  const check = el('input');
  check.type = 'checkbox';
  check.id = 'sel-' + slot;
  check.addEventListener('change', () => {
    if (check.checked) selected.add(slot); else selected.delete(slot);
    render(state);
  });
  const name = el('span', 'name');
  const st = el('span', 'state');
  top.append(check, name, st);
  const info = el('div', 'ip');
  const mem = el('div', 'mem');
  const chs = el('div', 'chs');
  const ch = [];
  for (let i = 0; i < 4; ++i) {
    const box = el('div', 'ch');
    const label = el('div', '', 'ABCD'[i]);
    const leds = el('div', 'leds');
    const l = { sig: el('span', 'led sig'), clip: el('span', 'led clip'),
                lim: el('span', 'led lim'), prot: el('span', 'led prot') };
    l.sig.title = 'signal'; l.clip.title = 'clip'; l.lim.title = 'limiter'; l.prot.title = 'protect';
    leds.append(l.sig, l.clip, l.lim, l.prot);
    box.append(label, leds);
    chs.append(box);
    ch.push({ box, l });
  }
  const temps = el('div', 'temps');
  const acts = el('div', 'acts');
  const mute = el('button', '', 'Mute');
  mute.id = 'mute-' + slot;
  mute.type = 'button';
  const power = el('button', '', 'Standby');
  power.id = 'power-' + slot;
  power.type = 'button';
  mute.addEventListener('click', () => act(mute.dataset.op, [slot]));
  power.addEventListener('click', () => act(power.dataset.op, [slot]));
  acts.append(mute, power);
  root.append(top, info, mem, chs, temps, acts);
  $('amps').append(root);
  c = { root, check, name, st, info, mem, ch, temps, mute, power };
  cards.set(slot, c);
  return c;
}

const stateText = { online: 'online', offline: 'offline', notread: 'Not Read' };

function render(s) {
  if (!s) return;
  state = s;
  $('mode').textContent = (s.demo ? 'demo' : '') + (s.readOnly ? ' view only' : '');
  const seen = new Set();
  for (const a of s.amps) {
    seen.add(a.slot);
    const c = card(a.slot);
    const canAct = !s.readOnly && !a.locked && a.state === 'online';
    c.root.className = 'amp ' + a.state + (selected.has(a.slot) ? ' sel' : '');
    c.check.checked = selected.has(a.slot);
    c.check.hidden = s.readOnly;
    c.name.textContent = a.name;
    c.st.className = 'state ' + a.state;
    c.st.textContent = stateText[a.state] + (a.standby ? ' · standby' : ' · on');
    c.info.textContent = a.ip + (a.locked ? '  🔒 locked' : '') + (a.generator ? '  · test signal' : '');
    c.mem.textContent = 'Memory ' + String(a.memory).padStart(2, '0') + ' ' + a.memoryName;
    a.channels.forEach((ch, i) => {
      const v = c.ch[i];
      v.box.className = 'ch' + (ch.shown ? '' : ' hidden') + (ch.mute ? ' muted' : '');
      v.box.title = ch.level + ' dB' + (ch.mute ? ', muted' : '');
      v.l.sig.classList.toggle('lit', ch.signal);
      v.l.clip.classList.toggle('lit', ch.clip);
      v.l.lim.classList.toggle('lit', ch.limiter);
      v.l.prot.classList.toggle('lit', ch.protect);
    });
    c.temps.textContent = 'Temp ' + a.temps.map((t) => (t === null ? '--' : t + '°C')).join(' ');
    const allMuted = a.channels.every((ch) => ch.mute);
    c.mute.textContent = allMuted ? 'Unmute' : 'Mute';
    c.mute.dataset.op = allMuted ? 'unmute' : 'mute';
    c.power.textContent = a.standby ? 'On' : 'Standby';
    c.power.dataset.op = a.standby ? 'on' : 'standby';
    c.mute.disabled = c.power.disabled = !canAct || s.busy;
  }
  for (const [slot, c] of cards) {
    if (!seen.has(slot)) { c.root.remove(); cards.delete(slot); selected.delete(slot); }
  }
  $('selected-count').textContent = selected.size + ' selected';
  $('select-all').checked = s.amps.length > 0 && selected.size === s.amps.length;
  for (const b of document.querySelectorAll('#group button')) b.disabled = s.readOnly || s.busy || selected.size === 0;
  $('group').hidden = s.readOnly;
  const m = s.messages[s.messages.length - 1];
  if (m && m.id !== lastMessage) { lastMessage = m.id; $('message').textContent = m.text; }
}

async function act(op, amps) {
  const body = { op, amps };
  if (op === 'recall') {
    const t = $('group-memory').value.trim();
    if (/^[0-9]+$/.test(t)) body.memory = Number(t); else body.name = t;
  }
  const r = await post('/api/action', body);
  if (r.status === 401) { stopLive(); show('login'); return; }
  if (r.status !== 202) $('message').textContent = r.json.error || ('refused (' + r.status + ')');
  else $('message').textContent = 'sent…';
}

function setView(rows) {
  $('amps').className = rows ? 'rows' : 'cards';
  $('view-rows').classList.toggle('on', rows);
  $('view-cards').classList.toggle('on', !rows);
}

document.addEventListener('DOMContentLoaded', () => {
  $('login-form').addEventListener('submit', login);
  $('view-cards').addEventListener('click', () => setView(false));
  $('view-rows').addEventListener('click', () => setView(true));
  $('logout').addEventListener('click', async () => { stopLive(); await post('/api/logout'); show('login'); });
  $('select-all').addEventListener('change', () => {
    selected.clear();
    if ($('select-all').checked && state) for (const a of state.amps) selected.add(a.slot);
    render(state);
  });
  for (const b of document.querySelectorAll('#group button')) {
    b.addEventListener('click', () => act(b.dataset.op, [...selected].sort((x, y) => x - y)));
  }
  checkSession();
});
