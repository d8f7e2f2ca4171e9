// A row is indented 2 rem per level, after a constant margin that leaves room for the collapse
// chevron of a top-level row.
export const CHEVRON_SPACE_REM = 1.5;

export const indentRem = (depth: number) => depth * 2;

export const rowPadding = (depth: number) => `${indentRem(depth) + CHEVRON_SPACE_REM}rem`;
