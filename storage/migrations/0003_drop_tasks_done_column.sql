
                DROP INDEX IF EXISTS idx_tasks_done;
                ALTER TABLE tasks DROP COLUMN done;
            