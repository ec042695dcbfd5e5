// An island's name as lists and cards show it on one line: its blank space (line breaks
// the game writes into names too) folded to single spaces, and a word for none.
import { t } from '../i18n/i18n.js';

export const plainName = (name) => (name ?? '').replace(/\s+/g, ' ').trim() || t('card.noName');
