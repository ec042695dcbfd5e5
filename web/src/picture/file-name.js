// The name a saved picture of the view gets: the world's name and the view as the
// address writes it, "The Saltmere Reach z2 x140 y85.png".
import { fileNamePart } from '../shared/download.js';

// The picture's file name for the world named `worldName` (the save's), whose bitmap is
// `imageName`, seen at `zoom` around world position (x, y). Without a usable world name,
// the bitmap's stem (the save's file name) names it, or else "map".
export function pictureFileName({ worldName, imageName, zoom, x, y }) {
  const stem = imageName.slice(imageName.lastIndexOf('/') + 1).replace(/\.bmp$/i, '');
  const name = fileNamePart(worldName) || fileNamePart(stem) || 'map';
  const view = `z${Math.round(zoom * 100) / 100} x${Math.round(x)} y${Math.round(y)}`;
  return `${name} ${view}.png`;
}
