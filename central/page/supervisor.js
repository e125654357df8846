// The supervisor's page: it asks the server for the overview every second
// (the server reads the database twice a second, once for every browser) and
// draws it. Every value from the database is outside input (a board label is
// whatever was scanned): it goes into the page as text only, never as markup.
'use strict';

const kPoll = 1000;
const kSvg = 'http://www.w3.org/2000/svg';

function element(tag, text, className) {
  const made = document.createElement(tag);
  if (text !== undefined && text !== null) made.textContent = String(text);
  if (className) made.className = className;
  return made;
}

function svg(tag, attributes, text) {
  const made = document.createElementNS(kSvg, tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
  if (text !== undefined) made.textContent = String(text);
  return made;
}

function localTime(utc) {
  if (!utc) return '';
  const time = new Date(utc);
  return Number.isNaN(time.getTime()) ? String(utc) : time.toLocaleString();
}

// A download's result as a cell: "sent", the failure's word, or "no end yet".
function resultCell(result) {
  if (result === null || result === undefined) return element('td', 'no end yet', 'open');
  return element('td', result, result === 'sent' ? 'sent' : 'failed');
}

function slotText(download) {
  const name = download.slot_name ? ' ' + download.slot_name : '';
  return (download.slot === null ? '' : String(download.slot)) + name;
}

function figure(value, caption) {
  const box = element('div', null, 'figure');
  box.append(element('strong', value), element('span', caption));
  return box;
}

function drawStation(station) {
  const card = element('article', null, 'station');
  card.dataset.station = station.name;
  card.append(element('h3', station.name, 'station-name'));
  const day = station.day;
  const yieldText = day.first_pass_yield === null ? '–' : (100 * day.first_pass_yield).toFixed(1) + ' %';
  const figures = element('div', null, 'figures');
  figures.append(figure(day.sent, 'sent (24 h)'), figure(day.failed, 'failed (24 h)'),
                 figure(yieldText, 'first-pass yield'));
  card.append(figures);
  card.append(element('p', 'host ' + (station.host || '?') + ' · last record ' +
                      localTime(station.last_record), 'meta'));
  const round = station.round;
  if (!round || round.number === undefined) {
    card.append(element('p', 'No round on record yet.', 'meta'));
    return card;
  }
  card.append(element('p', 'Round ' + round.number + ', started ' + localTime(round.started), 'meta'));
  const table = element('table', null, 'round');
  const head = element('tr');
  for (const title of ['Slot', 'Board', 'Result', 'Reason']) head.append(element('th', title));
  table.append(head);
  for (const download of round.slots) {
    const row = element('tr');
    row.append(element('td', slotText(download)), element('td', download.board),
               resultCell(download.result), element('td', download.reason, 'reason'));
    table.append(row);
  }
  card.append(table);
  return card;
}

function drawHours(hours) {
  const width = 760;
  const height = 220;
  const left = 40;
  const bottom = 30;
  const top = 12;
  const most = Math.max(1, ...hours.map((hour) => hour.sent + hour.failed));
  const scale = (height - bottom - top) / most;
  const step = (width - left - 10) / Math.max(1, hours.length);
  const chart = svg('svg', {width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
                            'aria-label': 'Boards per hour, sent and failed'});
  for (const share of [0, 0.5, 1]) {
    const y = height - bottom - share * most * scale;
    chart.append(svg('line', {x1: left, x2: width - 10, y1: y, y2: y, class: 'grid'}));
    chart.append(svg('text', {x: left - 6, y: y + 4, 'text-anchor': 'end', class: 'axis'},
                     Math.round(share * most)));
  }
  hours.forEach((hour, index) => {
    const x = left + index * step + 2;
    const sentHeight = hour.sent * scale;
    const failedHeight = hour.failed * scale;
    const bar = svg('g', {});
    bar.append(svg('title', {}, `${localTime(hour.hour)}: ${hour.sent} sent, ${hour.failed} failed`));
    bar.append(svg('rect', {x, y: height - bottom - sentHeight, width: step - 4, height: sentHeight,
                            class: 'bar-sent'}));
    bar.append(svg('rect', {x, y: height - bottom - sentHeight - failedHeight, width: step - 4,
                            height: failedHeight, class: 'bar-failed'}));
    chart.append(bar);
    if (index % 3 === 0) {
      const label = new Date(hour.hour);
      chart.append(svg('text', {x: x + (step - 4) / 2, y: height - bottom + 16, 'text-anchor': 'middle',
                                class: 'axis'}, String(label.getHours()).padStart(2, '0') + ':00'));
    }
  });
  const legend = element('p', null, 'legend');
  legend.append(element('span', '■ sent', 'sent'), ' ', element('span', '■ failed', 'failed'));
  document.getElementById('hours').replaceChildren(chart, legend);
}

function downloadRow(download, withFile) {
  const row = element('tr');
  row.append(element('td', localTime(download.time)), element('td', download.station),
             element('td', slotText(download)), element('td', download.board),
             resultCell(download.result), element('td', download.reason, 'reason'));
  if (withFile) row.append(element('td', download.file));
  return row;
}

function drawState(database, updated) {
  const state = document.getElementById('state');
  if (database.reachable) {
    state.textContent = 'Central record at ' + database.address + ', updated ' + localTime(updated);
    state.className = 'state';
  } else {
    state.textContent = 'The central record cannot be read: ' + database.error +
      (updated ? ' (figures of ' + localTime(updated) + ')' : '');
    state.className = 'state bad';
  }
}

function draw(overview) {
  drawState(overview.database, overview.updated);
  const stations = document.getElementById('stations');
  stations.replaceChildren(...overview.stations.map(drawStation));
  if (overview.stations.length === 0) stations.append(element('p', 'No station has sent a record yet.', 'meta'));
  drawHours(overview.hours);
  document.querySelector('#failures tbody')
    .replaceChildren(...overview.failures.map((failure) => downloadRow(failure, false)));
}

async function refresh() {
  try {
    const answer = await fetch('/api/overview', {cache: 'no-store'});
    if (!answer.ok) throw new Error('the server answered ' + answer.status);
    draw(await answer.json());
  } catch (error) {
    const state = document.getElementById('state');
    state.textContent = 'The server cannot be reached: ' + error.message;
    state.className = 'state bad';
  } finally {
    setTimeout(refresh, kPoll);
  }
}

async function search(event) {
  event.preventDefault();
  const label = document.getElementById('label').value;
  const state = document.getElementById('search-state');
  const results = document.getElementById('results');
  state.textContent = 'Searching…';
  try {
    const answer = await fetch('/api/boards?label=' + encodeURIComponent(label), {cache: 'no-store'});
    const found = await answer.json();
    if (!answer.ok) throw new Error(found.error || 'the server answered ' + answer.status);
    results.querySelector('tbody').replaceChildren(...found.downloads.map((download) => downloadRow(download, true)));
    results.hidden = found.downloads.length === 0;
    state.textContent = found.downloads.length === 0 ? 'No board with a label that begins so.'
      : found.downloads.length + ' download(s), newest first.';
  } catch (error) {
    results.hidden = true;
    state.textContent = 'The search failed: ' + error.message;
  }
}

document.getElementById('search').addEventListener('submit', search);
refresh();
