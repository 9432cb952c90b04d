; Settings read by the movie of template 1001.
[movie]
width=900
height=600
fps=30
