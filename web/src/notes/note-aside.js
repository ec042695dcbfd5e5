// The notes set aside (see checkNotes), named for the player: each by its island's name
// and place and why, the first few of them.
import { t } from '../i18n/i18n.js';

const MostNamed = 5;

// The sentence `key` (one of notes.aside*) naming `aside`, or '' when there are none.
export function asideSentence(key, aside) {
  if (aside.length === 0) return '';
  const named = aside.slice(0, MostNamed).map(({ name, x, y, problem }) =>
    t('notes.asideOne', { name: name.slice(0, 80) || '?', x, y, problem }));
  if (aside.length > MostNamed) named.push(t('notes.asideMore', { count: aside.length - MostNamed }));
  return t(key, { notes: named.join('; ') });
}
