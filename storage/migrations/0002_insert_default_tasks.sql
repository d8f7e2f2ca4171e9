
                INSERT INTO tasks (id, position, title)
                    VALUES ('249727cd-d71e-4c69-8359-a9d0226f6a76', 'a0', 'サンプルタスク1')
                ;
                INSERT INTO tasks (id, position, title)
                    VALUES ('3677d385-c25c-4dc3-bdc3-f2e6523dd57d', 'a1', 'サンプルタスク2')
                ;
                INSERT INTO tasks (id, parent_id, position, title)
                    VALUES ('cb15e08c-2133-43e9-98cd-d21c80a65f5c', '3677d385-c25c-4dc3-bdc3-f2e6523dd57d', 'a0', 'サンプル子タスク')
                ;
            