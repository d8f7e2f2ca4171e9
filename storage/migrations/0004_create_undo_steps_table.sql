-- The undo history of the task list: one row per step, in the order the steps were taken.
--
-- Stored format 1 (the `format` column; a reader skips steps of a format it does not know):
--   seq           the step's ordered id; it only grows (AUTOINCREMENT never hands out a number
--                 again, even after trimming), so steps compare by it across restarts.
--   changes       JSON list of [task id, row before, row after] for every task the step
--                 changed; a row is null where the task did not exist, otherwise an object with
--                 the columns of `tasks` (id, parent_id, position, title, done_at, today as
--                 true or false, created_at, updated_at). Undo writes every "before" row back,
--                 redo every "after" row, so both are idempotent.
--   caret_before  JSON {"taskId": text, "offset": number or null}: where the caret stood just
--                 before the step (null offset: the end of that title).
--   caret_after   the same for just after the step.
--   undone        1 once the step has been undone: the undone steps are the redo steps, always
--                 the newest ones; a new step removes them.
-- The task rows a step describes are written before the step's own row, on the same ordered
-- write queue, so a step in this table always describes rows the table already holds.
CREATE TABLE undo_steps (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    format INTEGER NOT NULL,
    changes TEXT NOT NULL,
    caret_before TEXT NOT NULL,
    caret_after TEXT NOT NULL,
    undone INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
