// "Open on your phone": on the computer, when the run also serves the local network, the
// link a phone opens the map with and its QR code, as the server tells them at
// /phone-link (answered on loopback alone; with no link when the network is not served).
import { t } from '../i18n/i18n.js';

// Light modules around the code, as readers want, and the pixels of one module.
const QuietZone = 4;
const ModulePixels = 4;

// The code's rows ("0110…", 1 dark) drawn black on white in a canvas.
function drawCode({ size, rows }) {
  const canvas = document.createElement('canvas');
  const side = (size + 2 * QuietZone) * ModulePixels;
  canvas.width = side;
  canvas.height = side;
  canvas.className = 'live-phone-code';
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, side, side);
  context.fillStyle = '#000';
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) {
      if (row[x] === '1') {
        context.fillRect((x + QuietZone) * ModulePixels, (y + QuietZone) * ModulePixels,
          ModulePixels, ModulePixels);
      }
    }
  });
  return canvas;
}

// Adds the button and its panel to `bar` once the server gives a link; nothing otherwise.
export async function offerPhoneLink(bar) {
  let answer = null;
  try {
    const response = await fetch('phone-link', { cache: 'no-store' });
    if (response.ok) answer = await response.json();
  } catch {
    return;
  }
  const links = Array.isArray(answer?.links) ? answer.links.filter((link) => typeof link === 'string') : [];
  if (links.length === 0 || !(answer.qr?.size > 0) || !Array.isArray(answer.qr.rows)) return;
  const button = L.DomUtil.create('button', 'live-phone-button', bar);
  button.type = 'button';
  button.textContent = t('live.openOnPhone');
  button.setAttribute('aria-expanded', 'false');
  const panel = L.DomUtil.create('div', 'panel live-phone', bar);
  panel.hidden = true;
  panel.id = 'live-phone';
  button.setAttribute('aria-controls', panel.id);
  const hint = L.DomUtil.create('p', 'live-phone-hint', panel);
  hint.textContent = t('live.phoneHint');
  panel.append(drawCode(answer.qr));
  for (const link of links) {
    const text = L.DomUtil.create('code', 'live-phone-link', panel);
    text.textContent = link;
  }
  const warning = L.DomUtil.create('p', 'live-phone-hint', panel);
  warning.textContent = t('live.phoneWarning');
  L.DomEvent.disableClickPropagation(panel);
  L.DomEvent.disableScrollPropagation(panel);
  L.DomEvent.on(button, 'click', () => {
    panel.hidden = !panel.hidden;
    button.setAttribute('aria-expanded', String(!panel.hidden));
  });
}
