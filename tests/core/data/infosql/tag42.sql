-- アクティブなプロセス一覧
select * from V$PROCESS
 order by PID
