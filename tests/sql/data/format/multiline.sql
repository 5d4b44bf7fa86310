-- only a comment
/* block
   comment */ select 1 from dual where s = 'a -- b' and t = 'x
  y';
