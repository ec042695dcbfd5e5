// The voyage's part of an island's card: a button that adds the island to the voyage, or
// names its stop and takes it out.
import { t } from '../i18n/i18n.js';
import { buttonElement } from '../shared/text-element.js';

// The part for the card's `entry`, over `voyage` ({ stopOf, add, remove }); null for a
// ship's card.
export function voyageCardPart(entry, voyage) {
  if (entry.kind !== 'island') return null;
  const actions = document.createElement('div');
  actions.className = 'card-actions';
  const toggle = buttonElement('', 'card-voyage', {
    onClick: () => {
      if (voyage.stopOf(entry.index) >= 0) voyage.remove(entry.index);
      else voyage.add(entry.index);
      label();
    },
  });
  function label() {
    const stop = voyage.stopOf(entry.index);
    toggle.textContent = stop >= 0 ? t('voyage.cardStop', { number: stop + 1 }) : t('voyage.cardAdd');
  }
  label();
  actions.append(toggle);
  return actions;
}
