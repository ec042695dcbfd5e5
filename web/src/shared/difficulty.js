// The difficulties of a world's islands: the one a save leaves out, and their range.

// The difficulty of an island whose save gives none.
export const MissingDifficulty = -1;

// The lowest and highest difficulty of `islands`, { low, high }, or null when there is
// none; with `skipMissing`, islands without a difficulty are left out of it.
export function difficultyRange(islands, { skipMissing = false } = {}) {
  let low = Infinity;
  let high = -Infinity;
  for (let i = 0; i < islands.count; i++) {
    const difficulty = islands.difficulty[i];
    if (skipMissing && difficulty === MissingDifficulty) continue;
    if (difficulty < low) low = difficulty;
    if (difficulty > high) high = difficulty;
  }
  return low <= high ? { low, high } : null;
}
