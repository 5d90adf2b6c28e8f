a = DirectShowSource("a.avi")
a = a ++ a
a = a ++ a
a = a ++ a
a = a ++ a
a = a ++ a
a = a ++ a
a = a ++ a
return a
