// Whether the page is on a phone-sized screen, where panels fold away to leave the map
// free: the same width as the stylesheet's own query (page.css). The query is made when
// first asked for, so that modules importing this one load without a window too.
let query = null;
export const narrowScreen = () => (query ??= window.matchMedia('(max-width: 640px)'));
