// A row is indented 2 rem per level, after a constant margin that holds the collapse chevron
// of a top-level row.
const CHEVRON_SPACE_REM = 1.5;

export const rowPadding = (depth: number) => `${depth * 2 + CHEVRON_SPACE_REM}rem`;
